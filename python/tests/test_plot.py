"""plot() on a real Agg canvas: the artists it adds and the pixels they make."""

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402
from matplotlib.collections import LineCollection, PolyCollection  # noqa: E402

import corvane  # noqa: E402
from conftest import assert_segments_keep_their_styles, swirl  # noqa: E402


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
    assert len(artist.get_segments()) == segments and artist.get_array().shape == (segments,)
    assert_segments_keep_their_styles(artist)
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


def _numpy_head_points(lines, size, spacing):
    """The arrowheads' rule line by line in NumPy: the module's one call
    over all the lines must find the very same points."""
    places, start = [], 0
    for line in lines:
        arc = np.concatenate(([0.0], np.cumsum(np.hypot(*np.diff(line, axis=0).T))))
        if arc[-1] >= 2.0 * size:
            at = np.arange(spacing * 0.5, arc[-1], spacing) if arc[-1] >= spacing else np.array([arc[-1] * 0.5])
            places.extend(np.clip(np.searchsorted(arc, at), 1, len(line) - 1) + start)
        start += len(line)
    return np.array(places, np.int64)


@pytest.mark.parametrize("seed", range(4))
def test_arrowheads_sit_where_the_numpy_rule_puts_them(seed):
    from corvane import _corvane

    rng = np.random.default_rng(seed)
    for spacing, size in ((0.4, 0.1), (1 / 3, 0.01), (2.2, 0.3), (11.0, 1.0)):
        lines = [np.cumsum(rng.random((rng.integers(1, 300), 2)) * rng.choice([0.01, 0.1, 1.0]), axis=0)
                 for _ in range(20)]
        offsets = np.concatenate(([0], np.cumsum([len(line) for line in lines])))
        found = _corvane.head_points(np.concatenate(lines), offsets, 2.0 * size, spacing)
        np.testing.assert_array_equal(found, _numpy_head_points(lines, size, spacing))


@pytest.mark.parametrize("style", [{}, {"linestyle": "--"}, {"colors": "r", "alpha": 0.5}])
def test_fast_paths_and_widths_make_the_collections_matplotlib_makes(style):
    from corvane._segment_lines import segment_starts
    from corvane._style import fast_paths, head_collection, set_widths
    from matplotlib.collections import PatchCollection
    from matplotlib.patches import Polygon

    rng = np.random.default_rng(2)
    points, first = segment_starts([np.cumsum(rng.random((40, 2)), axis=0) for _ in range(5)])
    segments = np.stack((points[first], points[first + 1]), axis=1)
    widths = 0.5 + rng.random(len(segments)) * 3
    heads = rng.random((6, 3, 2)) * 20
    pictures = []
    for fast in (True, False):
        figure, ax = plt.subplots(figsize=(3, 3), dpi=60)
        if fast:
            lines = LineCollection([], **style)
            lines._paths = fast_paths(segments, None)
            set_widths(lines, widths)
            arrows = head_collection(heads, True, facecolors="b")
        else:
            lines = LineCollection(segments, linewidths=widths, **style)
            arrows = PatchCollection([Polygon(head, closed=True) for head in heads], facecolors="b")
        ax.add_collection(lines)
        ax.add_collection(arrows)
        ax.set_xlim(0, 40)
        ax.set_ylim(0, 40)
        figure.canvas.draw()
        pictures.append((np.asarray(figure.canvas.buffer_rgba()).copy(), lines.get_linewidths(),
                         lines.get_linestyles(), [p.vertices for p in arrows.get_paths()]))
        plt.close(figure)
    (fast_pixels, fast_widths, fast_styles, fast_heads), (pixels, widths_, styles, heads_) = pictures
    np.testing.assert_array_equal(fast_pixels, pixels)
    assert list(fast_widths) == list(widths_) and fast_styles == styles
    assert all(np.array_equal(a, b) for a, b in zip(fast_heads, heads_))


def test_open_arrowheads_are_outlines_in_the_lines_colours(placement):
    figure, ax = plt.subplots()
    corvane.plot(ax, placement, arrows=True, arrowstyle="->", color="red", linewidth=2.0)
    mapped = corvane.plot(ax, placement, arrows=True, arrowstyle="->", color_by="magnitude")
    plain_heads, _, mapped_heads = ax.collections[1:]
    assert len(plain_heads.get_facecolors()) == 0 and tuple(plain_heads.get_edgecolors()[0]) == (1, 0, 0, 1)
    assert list(plain_heads.get_linewidths()) == [2.0]
    assert plain_heads.get_paths()[0].codes is None and len(plain_heads.get_paths()[0].vertices) == 3  # not closed
    mapped.set_clim(0, 1e-9)  # every head at the top of the colormap, on its edges
    figure.canvas.draw()
    assert np.allclose(mapped_heads.get_edgecolors(), mapped.cmap(1.0))
    with pytest.raises(ValueError, match="arrowstyle 'fancy' is not supported"):
        corvane.plot(ax, placement, arrows=True, arrowstyle="fancy")
    plt.close(figure)
