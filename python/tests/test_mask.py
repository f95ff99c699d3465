"""Masked nodes: no streamline enters the cell of a masked node (the points
nearer to it than to any other node); lines reach the coast half-way
between a masked node and an unmasked one."""

import numpy as np
import pytest

import corvane
from conftest import swirl


def grid_positions(placement):
    field = placement.field
    points = np.concatenate(placement.streamlines)
    gx = (points[:, 0] - field.x[0]) / (field.x[1] - field.x[0])
    gy = (points[:, 1] - field.y[0]) / (field.y[1] - field.y[0])
    return points, gx, gy


def points_strictly_inside_masked_cells(placement):
    """The points inside the cell of a masked node by more than rounding."""
    points, gx, gy = grid_positions(placement)
    i, j = np.rint(gx), np.rint(gy)
    inside = (np.abs(gx - i) < 0.5 - 1e-9) & (np.abs(gy - j) < 0.5 - 1e-9)
    return points[inside & placement.field.mask[j.astype(int), i.astype(int)]]


def points_beside_masked_nodes(placement):
    """The points in grid cells with a masked corner, once left out whole."""
    field = placement.field
    ny, nx = field.mask.shape
    corner = field.mask
    cell = corner[:-1, :-1] | corner[1:, :-1] | corner[:-1, 1:] | corner[1:, 1:]
    points, gx, gy = grid_positions(placement)
    i = np.clip(np.floor(gx).astype(int), 0, nx - 2)
    j = np.clip(np.floor(gy).astype(int), 0, ny - 2)
    return points[cell[j, i]]


@pytest.mark.parametrize("centre", [(0.3, 0.6), (0.5, 0.5)])
def test_a_masked_disc_stays_empty(centre):
    u, v = swirl(60, 50, seed=4)
    x = np.linspace(-1, 2, 60)
    y = np.linspace(0, 2.5, 50)
    X, Y = np.meshgrid(x, y)
    cx, cy = x[0] + centre[0] * 3, y[0] + centre[1] * 2.5
    disc = (X - cx) ** 2 + (Y - cy) ** 2 < 0.5**2
    placement = corvane.place(u, v, x, y, mask=disc, separating_percent=1.5)
    assert len(placement) > 20
    assert points_strictly_inside_masked_cells(placement).size == 0
    # Streamlines do come near the disc: it is avoided, not the whole field,
    # and lines go on in the cells around it that have a masked corner.
    assert len(points_beside_masked_nodes(placement)) > 50
    points = np.concatenate(placement.streamlines)
    assert (np.hypot(points[:, 0] - cx, points[:, 1] - cy) < 0.6).any()


def test_nan_masks_like_the_mask():
    u, v = swirl(40, 40, seed=9)
    hole = np.zeros(u.shape, bool)
    hole[10:18, 22:30] = True
    with_mask = corvane.place(u, v, mask=hole)
    with_nan = corvane.place(np.where(hole, np.nan, u), v)
    assert np.array_equal(with_nan.field.mask, hole)
    assert len(with_mask) == len(with_nan)
    assert all(np.array_equal(a, b) for a, b in zip(with_mask.streamlines, with_nan.streamlines))
    assert points_strictly_inside_masked_cells(with_nan).size == 0


def test_colour_arrays_reach_the_coast_with_the_lines():
    """A colour array masked where the field is (the speed, say) is blended
    over its unmasked corners beside the island, so that the lines running
    on to the coast are coloured all the way."""
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    u, v = swirl(40, 40, seed=2)
    island = np.zeros(u.shape, bool)
    island[14:22, 12:24] = True
    speed = np.where(island, np.nan, np.hypot(u, v))
    figure, ax = plt.subplots()
    try:
        result = corvane.streamplot(ax, np.arange(40.0), np.arange(40.0), u, v, mask=island, color=speed,
                                    linewidth=speed)
        assert len(points_beside_masked_nodes(result.placement)) > 50
        colours = result.lines.get_array()
        assert np.ma.count_masked(colours) == 0 and np.isfinite(np.ma.getdata(colours)).all()
        assert (np.asarray(result.lines.get_linewidths()) > 0).all()
    finally:
        plt.close(figure)
