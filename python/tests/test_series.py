"""Time series: every way of giving the frames places the frames as
corvane.place does one by one, the series is lazy, and animate makes a
matplotlib animation with one colour scale."""

import matplotlib
import numpy as np
import pytest

import corvane

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

from conftest import ROOT  # noqa: E402

DATA = ROOT / "tests" / "data" / "formats"


def stack():
    data = np.load(DATA / "series_stack.npz")
    return data["u"], data["v"], data["x"], data["y"], data["mask"]


def same_lines(a, b):
    return len(a.streamlines) == len(b.streamlines) and all(
        np.array_equal(p, q) for p, q in zip(a.streamlines, b.streamlines))


@pytest.mark.parametrize("way", ["arrays", "masked", "npz", "pattern", "list"])
def test_every_way_of_giving_the_frames_places_each_frame_alone(way):
    u, v, x, y, mask = stack()
    frames = [DATA / f"series_frame_{k}.npz" for k in range(3)]
    series = {
        "arrays": lambda: corvane.place_series(u, v, x, y, mask=mask, separating_percent=3),
        "masked": lambda: corvane.place_series(np.ma.array(u, mask=np.broadcast_to(mask, u.shape)), v, x, y,
                                               separating_percent=3),
        "npz": lambda: corvane.place_series(DATA / "series_stack.npz", separating_percent=3),
        "pattern": lambda: corvane.place_series(str(DATA / "series_frame_*.npz"), separating_percent=3),
        "list": lambda: corvane.place_series(frames, separating_percent=3),
    }[way]()
    assert len(series) == 3
    for k, placement in enumerate(series):
        assert same_lines(placement, corvane.place(corvane.read(frames[k]), separating_percent=3)), k


def test_a_netcdf_dimension_and_an_xarray_time_axis():
    xr = pytest.importorskip("xarray")
    path = DATA / "nc_netcdf4.nc"
    series = corvane.place_series(path, frames="time", index={"depth": 2}, separating_percent=3)
    alone = [corvane.place(corvane.read(path, index={"time": k, "depth": 2}), separating_percent=3) for k in range(2)]
    assert len(series) == 2 and all(same_lines(series[k], alone[k]) for k in range(2))
    dataset = xr.open_dataset(path).isel(depth=2)
    by_xarray = corvane.place_series(dataset.u, dataset.v, separating_percent=3)
    assert len(by_xarray) == 2 and all(same_lines(by_xarray[k], alone[k]) for k in range(2))


def test_the_series_places_frames_only_when_asked():
    u, v, x, y, mask = stack()
    placed = []
    series = corvane.place_series(u, v, x, y, mask=mask, separating_percent=3,
                                  progress=lambda count: placed.append(count))
    assert placed == []
    assert series[-1] is series[2]  # the last one asked for is kept
    assert placed and series[0:2][1] is series[1]
    with pytest.raises(IndexError):
        series[3]


@pytest.mark.parametrize("arguments, error, text", [
    ((np.zeros((4, 5)), np.zeros((4, 5))), ValueError, "shape (nt, ny, nx)"),
    ((np.zeros((2, 4, 5)), np.zeros((2, 4, 6))), ValueError, "shape (nt, ny, nx)"),
    (("/nonexistent/wind_*.nc",), FileNotFoundError, "no file matches"),
])
def test_bad_series_are_refused(arguments, error, text):
    with pytest.raises(error, match=text.replace("(", r"\(").replace(")", r"\)")):
        corvane.place_series(*arguments)


def test_animate_draws_every_frame_on_one_colour_scale(tmp_path):
    u, v, x, y, mask = stack()
    series = corvane.place_series(u, v, x, y, mask=mask, separating_percent=5)
    figure, ax = plt.subplots()
    animation = corvane.animate(ax, series, color_by="magnitude", arrows=True)
    limits = []
    for k in range(len(series)):
        drawn = animation._func(k)
        assert len(drawn) == 2 and all(artist in ax.collections for artist in drawn)
        limits.append(drawn[0].get_clim())
    assert len(ax.collections) == 2  # each frame replaced the one before
    low, high = series.magnitude_range()
    assert limits == [(low, high)] * 3 and low < high
    animation.save(tmp_path / "series.gif", writer="pillow", fps=5)
    assert (tmp_path / "series.gif").stat().st_size > 0
    plt.close(figure)
