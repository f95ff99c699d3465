"""geographic=True: lon/lat degrees placed evenly on the ground, the lines
mapped back onto the given grid."""

import pickle

import numpy as np
import pytest

import corvane

LON = np.linspace(-60, 60, 61)
LAT = np.linspace(0, 80, 41)


def northward():
    """A northward flow: its streamlines are meridians, which meet toward
    the pole."""
    return np.zeros((LAT.size, LON.size)), np.ones((LAT.size, LON.size))


def crossings(placement, lat):
    return sum(line[:, 1].min() <= lat <= line[:, 1].max() for line in placement.streamlines)


def test_meridians_thin_out_with_the_cosine_of_latitude_on_the_ground_only():
    u, v = northward()
    flat = corvane.place(u, v, LON, LAT, separating_distance=3)
    ground = corvane.place(u, v, LON, LAT, separating_distance=3, geographic=True)
    assert crossings(flat, 70) >= crossings(flat, 10) - 1
    # A degree of longitude at 70 degrees is cos(70) / cos(10) = 0.35 of one
    # at 10 on the ground; lines end once closer than the test distance.
    assert 0.2 < crossings(ground, 70) / crossings(ground, 10) < 0.6
    # Mapped back on the given grid, in degrees, and still meridians.
    assert ground.domain == (-60.0, 60.0, 0.0, 80.0)
    assert ground.parameters["separating_distance"] == pytest.approx(3.0)
    for line in ground.streamlines:
        assert np.all((line[:, 0] >= -60) & (line[:, 0] <= 60) & (line[:, 1] >= 0) & (line[:, 1] <= 80))
        assert np.ptp(line[:, 0]) < 0.5


def test_the_placement_is_an_ordinary_one_of_the_lon_lat_field():
    u, v = northward()
    speed = np.hypot(u, v)
    placement = corvane.place(u, v, LON, LAT, separating_distance=4, geographic=True, mode="even")
    again = pickle.loads(pickle.dumps(placement))
    assert len(again) == len(placement)
    assert all(np.array_equal(a, b) for a, b in zip(again.streamlines, placement.streamlines))
    assert placement.report().lines == len(placement)

    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure, ax = plt.subplots()
    result = corvane.streamplot(ax, LON, LAT, u, v, color=speed, geographic=True, density=2)
    plt.close(figure)
    points = np.concatenate(result.placement.streamlines)
    assert points[:, 0].min() >= -60 and points[:, 1].max() <= 80
    drawn = np.concatenate([path.vertices for path in result.lines.get_paths()])
    assert set(map(tuple, drawn)) <= set(map(tuple, points))  # the segments of the lon/lat lines


@pytest.mark.parametrize("lat, x, message", [
    (np.linspace(20, 100, 41), LON, "geographic=True: the latitudes (the y coordinates) run from 20 to 100"),
    (None, None, "geographic=True takes x and y"),
    (LAT, LON, "geographic=True places on the field's sinusoidal view and takes no start_points"),
])
def test_refused_with_the_reason(lat, x, message):
    u, v = northward()
    seeds = {"start_points": [(0.0, 30.0)]} if "start_points" in message else {}
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")):
        corvane.place(u, v, x, lat, geographic=True, **seeds)
