"""fill_gaps=: masked gaps (PIV dropouts) up to N nodes wide filled from the
nodes around them before placing, in corvane.read, place and streamplot."""

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402

import corvane  # noqa: E402


def rotation(n=33):
    """A rotation about the centre, linear in the node indices, so that the
    mean of a node's four neighbours is its own value exactly."""
    j, i = np.mgrid[0:n, 0:n].astype(float)
    return -(j - 16.0), i - 16.0 + 3.0


def with_gaps(u, v, nodes):
    u, v = u.copy(), v.copy()
    for i, j in nodes:
        u[j, i] = v[j, i] = np.nan
    return u, v


def test_a_dropout_filled_gives_the_placement_of_the_field_without_it():
    u, v = rotation()
    holed_u, holed_v = with_gaps(u, v, [(10, 12), (20, 5)])
    filled = corvane.place(holed_u, holed_v, fill_gaps=1)
    whole = corvane.place(u, v)
    assert not filled.field.mask.any()
    assert np.array_equal(filled.field.u, u) and np.array_equal(filled.field.v, v)
    assert len(filled) == len(whole)
    assert all(np.array_equal(a, b) for a, b in zip(filled.streamlines, whole.streamlines))
    # Without the option the dropouts stay masked and the placement differs.
    assert corvane.place(holed_u, holed_v).field.mask.sum() == 2


@pytest.mark.parametrize("nodes, width, left", [
    ([(10, 12)], 0, 1),                    # 0 fills nothing
    ([(10, 12), (11, 12), (12, 12)], 2, 3),  # three wide: kept at 2
    ([(10, 12), (11, 12), (12, 12)], 3, 0),
    ([(10, 12), (11, 13)], 1, 2),          # corner to corner: one gap, two wide
    ([(0, 12)], 5, 1),                     # on the border: kept
])
def test_only_gaps_narrow_enough_and_off_the_border_are_filled(nodes, width, left):
    u, v = with_gaps(*rotation(), nodes)
    field = corvane.Field(u, v, fill_gaps=width)
    assert field.mask.sum() == left
    assert np.isnan(field.u[field.mask]).all()
    assert np.isfinite(field.u[~field.mask]).all()


def test_read_and_a_given_field_fill_too(tmp_path):
    whole_u, whole_v = rotation()
    u, v = with_gaps(whole_u, whole_v, [(7, 7)])
    path = tmp_path / "piv.npz"
    np.savez(path, u=u, v=v)
    assert corvane.read(path).mask.sum() == 1
    read = corvane.read(path, fill_gaps=2)
    assert not read.mask.any()
    assert (read.u[7, 7], read.v[7, 7]) == (whole_u[7, 7], whole_v[7, 7])
    field = corvane.Field(u, v)
    placed = corvane.place(field, fill_gaps=1)
    assert not placed.field.mask.any() and field.mask.sum() == 1
    assert corvane.Placement.start(field, fill_gaps=1).field.mask.sum() == 0


def test_streamplot_fills_before_drawing():
    u, v = with_gaps(*rotation(), [(9, 20)])
    figure, ax = plt.subplots()
    try:
        result = corvane.streamplot(ax, np.arange(33.0), np.arange(33.0), u, v, fill_gaps=1)
        assert not result.placement.field.mask.any()
    finally:
        plt.close(figure)


@pytest.mark.parametrize("width", [-1, 1.5, 101, float("nan")])
def test_a_bad_width_is_a_value_error(tmp_path, width):
    u, v = with_gaps(*rotation(), [(7, 7)])
    message = "fill_gaps must be a whole number of nodes between 0 and 100"
    with pytest.raises(ValueError, match=message):
        corvane.place(u, v, fill_gaps=width)
    path = tmp_path / "piv.npz"
    np.savez(path, u=u, v=v)
    with pytest.raises(ValueError, match=message):
        corvane.read(path, fill_gaps=width)


def test_place_series_fills_every_frame(tmp_path):
    u, v = with_gaps(*rotation(), [(7, 7)])
    stacked_u, stacked_v = np.stack([u, u * 0.5]), np.stack([v, v * 0.5])
    series = corvane.place_series(stacked_u, stacked_v, fill_gaps=1, coherence="none")
    assert [series.field(k).mask.sum() for k in range(len(series))] == [0, 0]
    assert not series[1].field.mask.any()
    path = tmp_path / "frames.npz"
    np.savez(path, u=stacked_u, v=stacked_v)
    from_file = corvane.place_series(path, frames="0", fill_gaps=1, coherence="none")
    assert [from_file.field(k).mask.sum() for k in range(len(from_file))] == [0, 0]
    assert corvane.place_series(path, frames="0", coherence="none").field(1).mask.sum() == 1
