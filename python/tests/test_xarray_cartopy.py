"""xarray inputs bring their coordinates; cartopy's GeoAxes draws in place
with transform=. Run where Debian's python3-xarray and python3-cartopy are
installed."""

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402

import corvane  # noqa: E402
from conftest import swirl  # noqa: E402

xr = pytest.importorskip("xarray")

LON = np.linspace(-20.0, 10.0, 61)
LAT = np.linspace(30.0, 50.0, 41)
U, V = swirl(61, 41, seed=6)


def dataset():
    land = np.hypot(*np.meshgrid(LON + 5, LAT - 40)) < 4
    coords = {"lat": ("lat", LAT, {"standard_name": "latitude"}), "lon": ("lon", LON, {"standard_name": "longitude"})}
    return xr.Dataset({
        "uo": (("lat", "lon"), np.where(land, np.nan, U), {"standard_name": "eastward_sea_water_velocity"}),
        "vo": (("lat", "lon"), np.where(land, np.nan, V), {"standard_name": "northward_sea_water_velocity"}),
    }, coords=coords), land


def same(a, b):
    return len(a) == len(b) > 10 and all(np.array_equal(p, q) for p, q in zip(a.streamlines, b.streamlines))


def test_dataarrays_bring_their_coordinates_in_any_order():
    ds, land = dataset()
    reference = corvane.place(np.where(land, np.nan, U), np.where(land, np.nan, V), LON, LAT)
    flipped = ds.isel(lat=slice(None, None, -1), lon=slice(None, None, -1))  # descending, as many files
    for placement in (corvane.place(ds.uo, ds.vo), corvane.place(ds), corvane.place(flipped.uo, flipped.vo),
                      corvane.place(ds.uo.T, ds.vo.T)):
        assert placement.domain == (LON[0], LON[-1], LAT[0], LAT[-1])
        assert np.array_equal(placement.field.mask, land)
        assert same(placement, reference)


def test_a_dataset_without_recognisable_components_is_named_in_the_error():
    ds = xr.Dataset({"a": (("y", "x"), U), "b": (("y", "x"), V)})
    with pytest.raises(ValueError, match="give its components"):
        corvane.place(ds)


def test_streamplot_takes_dataarrays_for_colour_too():
    ds, _ = dataset()
    speed = np.hypot(ds.uo, ds.vo).isel(lat=slice(None, None, -1))  # in another order than u
    figure, ax = plt.subplots()
    result = corvane.streamplot(ax, None, None, ds.uo, ds.vo, color=speed)
    # The speed with the dataset's land: lines run on to the coast, through
    # cells with land corners, where the colour blends the water nodes alone.
    same_in_numpy = corvane.streamplot(ax, LON, LAT, ds.uo.values, ds.vo.values,
                                       color=np.hypot(ds.uo.values, ds.vo.values))
    assert np.allclose(result.lines.get_array(), same_in_numpy.lines.get_array())
    assert ax.get_xlim() == (LON[0], LON[-1])
    plt.close(figure)


def test_a_geoaxes_draws_the_lines_where_they_are():
    ccrs = pytest.importorskip("cartopy.crs")
    ds, _ = dataset()
    figure = plt.figure(figsize=(6, 4), dpi=100)
    ax = figure.add_subplot(projection=ccrs.Mercator())
    result = corvane.streamplot(ax, None, None, ds.uo, ds.vo, color="k", transform=ccrs.PlateCarree(), density=0.7)
    assert result.lines.get_transform() is not ax.transData
    ax.set_extent([LON[0], LON[-1], LAT[0], LAT[-1]], crs=ccrs.PlateCarree())
    figure.canvas.draw()
    pixels = np.asarray(figure.canvas.buffer_rgba())[..., :3].astype(int).sum(axis=2)
    # Each line's middle, projected to the map, lies on dark pixels.
    drawn = [path.vertices for path in result.lines.get_paths()]
    middles = np.array([line[len(line) // 2] for line in drawn])
    projected = ax.projection.transform_points(ccrs.PlateCarree(), middles[:, 0], middles[:, 1])[:, :2]
    xy = ax.transData.transform(projected)
    rows, cols = (pixels.shape[0] - xy[:, 1]).astype(int), xy[:, 0].astype(int)
    darkest = np.array([pixels[r - 1:r + 2, c - 1:c + 2].min() for r, c in zip(rows, cols)])
    assert len(darkest) > 10 and (darkest < 300).mean() > 0.95
    # The same points unprojected (read as if Mercator metres) are far off the map.
    assert not ax.get_window_extent().contains(*ax.transData.transform(middles[0]))
    plt.close(figure)
