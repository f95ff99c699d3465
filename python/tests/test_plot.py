"""plot() on a real Agg canvas: the artists it adds and the pixels they make."""

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402
from matplotlib.collections import LineCollection, PolyCollection  # noqa: E402

import corvane  # noqa: E402
from conftest import swirl  # noqa: E402


@pytest.fixture
def placement():
    u, v = swirl(40, 40, seed=7)
    return corvane.place(u, v, separating_percent=4)


def drawn(placement, **style):
    figure, ax = plt.subplots(figsize=(4, 4), dpi=100)
    artist = corvane.plot(ax, placement, **style)
    figure.canvas.draw()
    pixels = np.asarray(figure.canvas.buffer_rgba())[..., :3].astype(int).sum(axis=2)
    return figure, ax, artist, pixels


def pixel_of(ax, points):
    """Pixel rows and columns of data points (the buffer's row 0 is the top)."""
    xy = ax.transData.transform(points)
    height = ax.figure.canvas.get_width_height()[1]
    return (height - xy[:, 1]).astype(int), xy[:, 0].astype(int)


def darkest_near(pixels, rows, cols):
    return np.array([pixels[r - 1 : r + 2, c - 1 : c + 2].min() for r, c in zip(rows, cols)])


def lines_of(placement):
    return [line for line in placement.streamlines if len(line) >= 2]


def test_lines_are_one_path_per_streamline_with_dark_pixels_on_them(placement):
    figure, ax, artist, pixels = drawn(placement)
    assert isinstance(artist, LineCollection) and artist in ax.collections
    lines = lines_of(placement)
    assert len(artist.get_paths()) == len(lines) > 5
    # Every streamline's middle point is drawn dark; the axes are limited to
    # the domain.
    middles = np.array([line[len(line) // 2] for line in lines])
    assert (darkest_near(pixels, *pixel_of(ax, middles)) < 200).all()
    x_min, x_max, y_min, y_max = placement.domain
    assert ax.get_xlim()[0] <= x_min and ax.get_xlim()[1] >= x_max
    assert ax.get_ylim()[0] <= y_min and ax.get_ylim()[1] >= y_max
    # Far from every streamline the canvas stays white.
    assert pixels[0:5, 0:5].min() == 3 * 255
    plt.close(figure)


def test_an_empty_axes_shows_no_dark_pixels_where_no_line_runs(placement):
    figure, ax = plt.subplots(figsize=(4, 4), dpi=100)
    x_min, x_max, y_min, y_max = placement.domain
    ax.set_xlim(x_min, x_max)
    ax.set_ylim(y_min, y_max)
    figure.canvas.draw()
    blank = np.asarray(figure.canvas.buffer_rgba())[..., :3].astype(int).sum(axis=2)
    middles = np.array([line[len(line) // 2] for line in lines_of(placement)])
    assert (darkest_near(blank, *pixel_of(ax, middles)) > 600).mean() > 0.9
    plt.close(figure)


def test_taper_fills_one_outline_per_streamline(placement):
    figure, ax, artist, pixels = drawn(placement, taper=True, linewidth=3.0, color="navy")
    assert isinstance(artist, PolyCollection)
    assert len(artist.get_paths()) == len(lines_of(placement))
    middles = np.array([line[len(line) // 2] for line in lines_of(placement) if len(line) >= 40])
    assert (darkest_near(pixels, *pixel_of(ax, middles)) < 400).all()
    plt.close(figure)


def test_color_by_magnitude_colours_each_segment_and_takes_a_colour_bar(placement):
    figure, ax, artist, _ = drawn(placement, color_by="magnitude", cmap="magma")
    segments = sum(len(line) - 1 for line in lines_of(placement))
    assert len(artist.get_paths()) == segments and artist.get_array().shape == (segments,)
    assert artist.get_cmap().name == "magma"
    field = placement.field
    magnitude = np.hypot(field.u, field.v)
    assert artist.get_clim() == (magnitude.min(), magnitude.max())
    assert figure.colorbar(artist, ax=ax).mappable is artist
    plt.close(figure)


def test_a_magnitude_constant_up_to_rounding_is_one_colour():
    # Unit vectors of a swirl: lengths 1 within a few 1e-16.
    y, x = np.mgrid[-8:9, -8:9].astype(float)
    angle = np.arctan2(y, x) + 1.9
    u, v = np.cos(angle), np.sin(angle)
    assert np.ptp(np.hypot(u, v)) > 0.0
    placement = corvane.place(u, v)
    figure, ax, artist, _ = drawn(placement, color_by="magnitude")
    low, high = artist.get_clim()
    assert low == high == np.hypot(u, v).max()
    colours = artist.to_rgba(artist.get_array())
    assert np.array_equal(np.unique(colours, axis=0), artist.to_rgba(np.array([low])))
    plt.close(figure)


def test_arrows_point_downstream(placement):
    figure, ax, artist, _ = drawn(placement, arrows=True)
    heads = [c for c in ax.collections if c is not artist]
    assert len(heads) == 1 and len(heads[0].get_paths()) > 5
    field = placement.field
    for path in heads[0].get_paths():
        tip, base_a, base_b = path.vertices[:3]
        centre = (tip + (base_a + base_b) / 2) / 2  # on the streamline
        # The head points along the field there (bilinear, as the engine).
        gx, gy = centre[0] - field.x[0], centre[1] - field.y[0]
        i, j = int(gx), int(gy)
        tx, ty = gx - i, gy - j
        flow = [(1 - ty) * ((1 - tx) * c[j, i] + tx * c[j, i + 1]) + ty * ((1 - tx) * c[j + 1, i] + tx * c[j + 1, i + 1])
                for c in (field.u, field.v)]
        assert (tip - centre) @ np.array(flow) > 0
    plt.close(figure)


def test_unknown_color_by(placement):
    figure, ax = plt.subplots()
    with pytest.raises(ValueError, match="color_by must be None or 'magnitude'"):
        corvane.plot(ax, placement, color_by="speed")
    plt.close(figure)
