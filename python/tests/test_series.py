"""Time series: every way of giving the frames places the frames as
corvane.place does one by one, the series is lazy, and animate makes a
matplotlib animation with one colour scale."""

import matplotlib
import numpy as np
import pytest

import corvane

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

from conftest import ROOT, read_vtk_streamlines  # noqa: E402

DATA = ROOT / "tests" / "data" / "formats"


def stack():
    data = np.load(DATA / "series_stack.npz")
    return data["u"], data["v"], data["x"], data["y"], data["mask"]


def same_lines(a, b):
    return len(a.streamlines) == len(b.streamlines) and all(
        np.array_equal(p, q) for p, q in zip(a.streamlines, b.streamlines))


WAYS = ["arrays", "masked", "npz", "pattern", "list"]


def series_by(way, **parameters):
    u, v, x, y, mask = stack()
    frames = [DATA / f"series_frame_{k}.npz" for k in range(3)]
    return {
        "arrays": lambda: corvane.place_series(u, v, x, y, mask=mask, **parameters),
        "masked": lambda: corvane.place_series(np.ma.array(u, mask=np.broadcast_to(mask, u.shape)), v, x, y,
                                               **parameters),
        "npz": lambda: corvane.place_series(DATA / "series_stack.npz", **parameters),
        "pattern": lambda: corvane.place_series(str(DATA / "series_frame_*.npz"), **parameters),
        "list": lambda: corvane.place_series(frames, **parameters),
    }[way]()


@pytest.mark.parametrize("way", WAYS)
def test_every_way_of_giving_the_frames_places_the_same_frames(way):
    independent = series_by(way, separating_percent=3, coherence="none")
    assert len(independent) == 3
    for k, placement in enumerate(independent):
        alone = corvane.place(corvane.read(DATA / f"series_frame_{k}.npz"), separating_percent=3)
        assert same_lines(placement, alone), k
    coherent = list(series_by(way, separating_percent=3))
    reference = list(series_by("arrays", separating_percent=3))
    assert all(same_lines(a, b) and a.line_ids == b.line_ids for a, b in zip(coherent, reference))


def test_a_netcdf_dimension_and_an_xarray_time_axis():
    xr = pytest.importorskip("xarray")
    path = DATA / "nc_netcdf4.nc"
    series = corvane.place_series(path, frames="time", index={"depth": 2}, separating_percent=3, coherence="none")
    alone = [corvane.place(corvane.read(path, index={"time": k, "depth": 2}), separating_percent=3) for k in range(2)]
    assert len(series) == 2 and all(same_lines(series[k], alone[k]) for k in range(2))
    dataset = xr.open_dataset(path).isel(depth=2)
    by_xarray = corvane.place_series(dataset.u, dataset.v, separating_percent=3, coherence="none")
    assert len(by_xarray) == 2 and all(same_lines(by_xarray[k], alone[k]) for k in range(2))


def vtk_lines(path):
    """The polylines and the line_id of each from a legacy VTK file."""
    lines = read_vtk_streamlines(path)
    words = open(path).read().split()
    at = words.index("line_id")
    return lines, tuple(int(i) for i in words[at + 5:at + 5 + len(lines)])


@pytest.mark.parametrize("mode", ["classic", "even"])
def test_coherent_frames_are_the_clis_and_keep_their_lines(tmp_path, mode):
    from conftest import run_place

    series = list(series_by("npz", separating_percent=3, mode=mode))
    status, err = run_place(DATA / "series_stack.npz", "--frames", "0", "--separating-percent", 3, "--mode", mode,
                            "--vtk", tmp_path / "f%d.vtk", "--quiet")
    assert status == 0, err
    for k, placement in enumerate(series):
        lines, ids = vtk_lines(tmp_path / f"f{k}.vtk")
        assert ids == placement.line_ids
        assert len(lines) == len(placement.streamlines)
        assert all(np.allclose(a, b, rtol=0, atol=1e-12) for a, b in zip(lines, placement.streamlines))
    # Lines carried over keep their identity; new ones take numbers never used.
    first, second = series[0].line_ids, series[1].line_ids
    carried = set(first) & set(second)
    if mode == "classic":
        assert len(carried) > len(first) // 2
    else:
        # Lines under eight separating distances are left to the fill: the
        # longer ones carried hold most of the length.
        length = {i: np.hypot(*np.diff(line, axis=0).T).sum() for i, line in zip(first, series[0].streamlines)}
        assert sum(length[i] for i in carried) > sum(length.values()) / 2
    assert all(i > max(first) for i in set(second) - carried)
    assert sorted(first) == list(range(len(first)))


def test_parts_start_afresh_and_are_the_same_on_dask_workers():
    from dask.distributed import Client, LocalCluster

    u, v, x, y, mask = stack()
    u, v = np.concatenate([u, u[::-1]]), np.concatenate([v, v[::-1]])  # six frames
    series = corvane.place_series(u, v, x, y, mask=mask, separating_percent=3, chunk=4)
    assert series.chunks() == [range(0, 4), range(4, 6)]
    local = list(series)
    alone = corvane.place(u[4], v[4], x, y, mask=mask, separating_percent=3)
    assert same_lines(local[4], alone)  # a part's first frame is placed on its own
    assert not same_lines(local[3], corvane.place(u[3], v[3], x, y, mask=mask, separating_percent=3))
    assert all(same_lines(a, b) for a, b in zip(series.place_chunk(1), local[4:]))

    def place_part(u_part, v_part):
        return list(corvane.place_series(u_part, v_part, x, y, mask=mask, separating_percent=3))

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with Client(cluster) as client:
            parts = client.gather(client.map(place_part, [u[r.start:r.stop] for r in series.chunks()],
                                             [v[r.start:r.stop] for r in series.chunks()], pure=False))
    remote = [placement for part in parts for placement in part]
    assert len(remote) == 6
    assert all(same_lines(a, b) for a, b in zip(remote, local))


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


def mean_move(later, earlier):
    """The mean distance from the later frame's points to the earlier frame's nearest."""
    a = np.concatenate(later.streamlines)
    b = np.concatenate(earlier.streamlines)
    return np.sqrt(((a[:, None, :] - b[None, :, :]) ** 2).sum(axis=2).min(axis=1)).mean()


def drifting_cells(frames=4, n=48):
    """Cellular flow drifting by a hundred-and-fiftieth of a cell a frame, a
    thirtieth of the separating distance used below."""
    x = np.linspace(0, 4 * np.pi, n)
    X, Y = np.meshgrid(x, x)
    u = np.array([np.sin(X - 0.02 * k) * np.cos(Y) for k in range(frames)])
    v = np.array([-np.cos(X - 0.02 * k) * np.sin(Y) for k in range(frames)])
    return u, v, x


@pytest.mark.parametrize("mode", ["classic", "even"])
def test_coherent_lines_move_less_than_frames_placed_alone(mode):
    u, v, x = drifting_cells()
    moves = {}
    for coherence in ("lines", "none"):
        frames = list(corvane.place_series(u, v, x, x, separating_percent=5, mode=mode, coherence=coherence))
        moves[coherence] = np.mean([mean_move(frames[k], frames[k - 1]) for k in range(1, len(frames))])
    assert moves["lines"] < 0.7 * moves["none"], moves


def test_a_frame_that_does_not_change_is_the_frame_before():
    u, v, x, y, mask = stack()
    still = corvane.place_series(np.stack([u[1], u[1]]), np.stack([v[1], v[1]]), x, y, mask=mask,
                                 separating_percent=3, mode="even")
    first, second = list(still)
    assert same_lines(first, second) and first.line_ids == second.line_ids
