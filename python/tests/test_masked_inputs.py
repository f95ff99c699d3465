"""Masked arrays as netCDF4 gives them: their masked elements are masked
nodes, exactly as NaN; and read's index as text."""

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import netCDF4  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402

import corvane  # noqa: E402
from conftest import swirl  # noqa: E402
from test_mask import points_strictly_inside_masked_cells  # noqa: E402

X = np.linspace(0.0, 3.0, 60)
Y = np.linspace(0.0, 2.5, 50)


@pytest.fixture
def basin(tmp_path):
    """A CF-style file of u, v on lon/lat over two times, land stored as the
    fill value, read back with netCDF4 (masked arrays by default); and the
    land mask."""
    u, v = swirl(60, 50, seed=3)
    lon, lat = np.meshgrid(X, Y)
    land = (lon - 1.5) ** 2 + (lat - 1.2) ** 2 < 0.5**2
    path = tmp_path / "basin.nc"
    with netCDF4.Dataset(path, "w") as nc:
        nc.createDimension("time", 2)
        nc.createDimension("lat", len(Y))
        nc.createDimension("lon", len(X))
        nc.createVariable("lon", "f8", ("lon",))[:] = X
        nc.createVariable("lat", "f8", ("lat",))[:] = Y
        for name, values in (("u", u), ("v", v)):
            variable = nc.createVariable(name, "f4", ("time", "lat", "lon"), fill_value=1e20)
            variable[:] = np.ma.masked_array([values, 2 * values], [land, land])
    with netCDF4.Dataset(path) as nc:
        mu, mv = nc["u"][0], nc["v"][0]
    return path, mu, mv, land


def test_masked_arrays_place_as_nan_does(basin):
    _, mu, mv, land = basin
    assert np.ma.isMaskedArray(mu) and np.array_equal(np.ma.getmaskarray(mu), land)
    assert mu.data[land].max() == pytest.approx(1e20)  # the fill values are under the mask
    masked = corvane.place(mu, mv, X, Y, mode="even")
    nan = corvane.place(mu.filled(np.nan).astype(float), mv.filled(np.nan).astype(float), X, Y, mode="even")
    assert len(masked) == len(nan) > 50
    assert all(np.array_equal(a, b) for a, b in zip(masked.streamlines, nan.streamlines))
    assert np.array_equal(masked.field.mask, land)
    assert points_strictly_inside_masked_cells(masked).size == 0


def test_a_mask_on_one_component_masks_the_node():
    u, v = swirl(30, 30, seed=2)
    hole = np.zeros(u.shape, bool)
    hole[10:15, 10:15] = True
    placement = corvane.place(u, np.ma.masked_array(v, hole), mask=np.ma.masked_array(np.zeros_like(hole)))
    assert np.array_equal(placement.field.mask, hole)


@pytest.mark.parametrize("axis", ["x", "y"])
def test_a_masked_coordinate_is_an_error(basin, axis):
    _, mu, mv, _ = basin
    x, y = X, Y
    if axis == "x":
        x = np.ma.masked_array(X, X > 2.9)
    else:
        y = np.ma.masked_array(Y, Y < 0.1)
    with pytest.raises(ValueError, match=f"{axis} has masked values"):
        corvane.place(mu, mv, x, y)
    # A masked array without a masked element is its data.
    assert len(corvane.place(mu, mv, np.ma.masked_array(X), Y)) > 0


def test_streamplot_leaves_a_masked_island_empty(basin):
    _, mu, mv, land = basin
    figure, ax = plt.subplots(figsize=(6, 5), dpi=100)
    result = corvane.streamplot(ax, X, Y, mu, mv, density=2, color="k", arrowsize=0.5)
    figure.canvas.draw()
    pixels = np.asarray(figure.canvas.buffer_rgba())[..., :3].astype(int).sum(axis=2)
    # The island's inner disc, well within the masked cells, is white;
    # the ring around it is not.
    lon, lat = np.meshgrid(np.linspace(0, 3, 300), np.linspace(0, 2.5, 250))
    radius = np.hypot(lon - 1.5, lat - 1.2)
    xy = ax.transData.transform(np.column_stack((lon.ravel(), lat.ravel())))
    rows = (pixels.shape[0] - xy[:, 1]).astype(int)
    cols = xy[:, 0].astype(int)
    inside = pixels[rows, cols][radius.ravel() < 0.4]
    ring = pixels[rows, cols][(radius.ravel() > 0.55) & (radius.ravel() < 0.75)]
    assert inside.min() == 3 * 255
    assert ring.min() < 200
    assert len(result.placement) > 50
    plt.close(figure)


def test_masked_colour_values_leave_their_segments_uncoloured(basin):
    _, mu, mv, _ = basin
    u, v = swirl(60, 50, seed=3)
    speed = np.ma.masked_array(np.hypot(u, v), np.zeros(u.shape, bool))
    speed[:, :30] = np.ma.masked  # the western half
    figure, ax = plt.subplots()
    result = corvane.streamplot(ax, X, Y, u, v, color=speed)
    starts = np.array([segment[0] for segment in result.lines.get_segments()])
    masked = np.ma.getmaskarray(result.lines.get_array())
    assert masked[starts[:, 0] < X[29]].all() and not masked[starts[:, 0] > X[30]].any()
    plt.close(figure)


@pytest.mark.parametrize("index", [{"time": 1}, "time=1", " time = 1 "])
def test_read_takes_the_index_as_a_dict_or_as_text(basin, index):
    path, mu, mv, land = basin
    field = corvane.read(path, u="u", v="v", index=index)
    assert np.array_equal(field.mask, land)
    assert np.allclose(field.u[~land], 2 * mu[~land])


@pytest.mark.parametrize("index, error", [("time", ValueError), ("time=one", ValueError), (3, TypeError)])
def test_read_refuses_an_index_it_cannot_read(basin, index, error):
    with pytest.raises(error, match="index must be"):
        corvane.read(basin[0], u="u", v="v", index=index)
