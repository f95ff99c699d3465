"""streamplot() with matplotlib's arguments, against matplotlib's own
streamplot on the same data, on a real Agg canvas."""

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402
from matplotlib.collections import LineCollection, PatchCollection  # noqa: E402
from matplotlib.colors import LogNorm  # noqa: E402
from matplotlib.streamplot import StreamplotSet  # noqa: E402

import corvane  # noqa: E402
from conftest import EXAMPLES, assert_segments_keep_their_styles, swirl  # noqa: E402

X = np.linspace(-1.0, 2.0, 60)
Y = np.linspace(0.0, 2.0, 40)
U, V = swirl(60, 40, seed=5)
SPEED = np.hypot(U, V)


@pytest.fixture
def axes_pair():
    figure, (theirs, ours) = plt.subplots(1, 2, figsize=(8, 4), dpi=100)
    yield theirs, ours
    plt.close(figure)


def pixels_of(figure):
    figure.canvas.draw()
    return np.asarray(figure.canvas.buffer_rgba())[..., :3].astype(int)


@pytest.mark.parametrize("density, distance", [(1, 3.0 / 25), (2, 3.0 / 50), ((1, 2), 3.0 / 25),
                                               ((0.5, 4), 3.0 / 12.5), ((3, 0.5), 2.0 / 12.5)])
def test_density_sets_the_separating_distance_by_one_rule(axes_pair, density, distance):
    result = corvane.streamplot(axes_pair[1], X, Y, U, V, density=density)
    assert result.placement.parameters["separating_distance"] == pytest.approx(distance)


def test_defaults_limits_and_container_are_streamplots(axes_pair):
    theirs, ours = axes_pair
    reference = theirs.streamplot(X, Y, U, V)
    result = corvane.streamplot(ours, X, Y, U, V)
    assert isinstance(result, StreamplotSet)
    assert isinstance(result.lines, LineCollection) and isinstance(result.arrows, PatchCollection)
    assert result.lines in ours.collections and result.arrows in ours.collections
    assert ours.get_xlim() == theirs.get_xlim() == (X[0], X[-1])
    assert ours.get_ylim() == theirs.get_ylim() == (Y[0], Y[-1])
    # The first colour of the cycle, rcParams' width, Line2D's zorder.
    assert np.array_equal(result.lines.get_colors(), reference.lines.get_colors())
    assert np.array_equal(result.lines.get_linewidths(), reference.lines.get_linewidths())
    assert result.lines.get_zorder() == result.arrows.get_zorder() == reference.lines.get_zorder()
    assert np.array_equal(result.arrows.get_facecolors(), result.lines.get_colors())
    assert result.placement.parameters["mode"] == "even" and len(result.arrows.get_paths()) > 10


def test_meshgrid_coordinates_are_the_1d_ones(axes_pair):
    gx, gy = np.meshgrid(X, Y)
    a = corvane.streamplot(axes_pair[0], gx, gy, U, V).placement
    b = corvane.streamplot(axes_pair[1], X, Y, U, V).placement
    assert [line.tolist() for line in a.streamlines] == [line.tolist() for line in b.streamlines]
    with pytest.raises(ValueError, match="The rows of 'x' must be equal"):
        corvane.streamplot(axes_pair[0], gx + gy, gy, U, V)


def bilinear(grid, points):
    """grid at points of the X, Y grid, by the bilinear formula."""
    gx = (points[:, 0] - X[0]) / (X[1] - X[0])
    gy = (points[:, 1] - Y[0]) / (Y[1] - Y[0])
    i, j = np.minimum(gx.astype(int), 58), np.minimum(gy.astype(int), 38)
    tx, ty = gx - i, gy - j
    return ((1 - ty) * ((1 - tx) * grid[j, i] + tx * grid[j, i + 1])
            + ty * ((1 - tx) * grid[j + 1, i] + tx * grid[j + 1, i + 1]))


WIDTHS = 0.5 + SPEED / SPEED.max() * 3


def test_colour_and_width_arrays_are_interpolated_along_each_segment(axes_pair):
    theirs, ours = axes_pair
    reference = theirs.streamplot(X, Y, U, V, color=SPEED, linewidth=WIDTHS, cmap="plasma")
    result = corvane.streamplot(ours, X, Y, U, V, color=SPEED, linewidth=WIDTHS, cmap="plasma")
    lines = result.lines
    assert (lines.norm.vmin, lines.norm.vmax) == (reference.lines.norm.vmin, reference.lines.norm.vmax)
    assert lines.get_cmap().name == "plasma"
    # Speed and widths are linear in nothing here: check them at the nodes
    # the segments start on against a direct bilinear evaluation.
    starts = np.array([segment[0] for segment in lines.get_segments()])
    assert np.allclose(lines.get_array(), bilinear(SPEED, starts))
    assert_segments_keep_their_styles(lines, bilinear(WIDTHS, starts))
    assert np.ptp(lines.get_linewidths()) > 1
    # Fewer paths than segments: the segments of one colour and width are one.
    assert len(lines.get_paths()) < len(starts) / 2
    # Each head's edge is as wide as the line where it sits, as streamplot's.
    tips, sides = (np.array([path.vertices[k] for path in result.arrows.get_paths()]) for k in (0, slice(1, 3)))
    places = (tips + sides.mean(axis=1)) / 2
    np.testing.assert_allclose(result.arrows.get_linewidths(), bilinear(WIDTHS, places), rtol=1e-9)


@pytest.mark.parametrize("change", [
    lambda lines: lines.set_clim(2, 3),
    lambda lines: lines.set_norm(LogNorm()),
    lambda lines: lines.set_cmap("magma"),
    lambda lines: setattr(lines.norm, "vmax", 2.5),
    lambda lines: lines.set_array(np.cos(np.arange(len(lines.get_segments())) / 7.0)),
], ids=["set_clim", "set_norm", "set_cmap", "norm.vmax", "set_array"])
def test_a_new_colour_mapping_groups_the_segments_anew(axes_pair, change):
    result = corvane.streamplot(axes_pair[1], X, Y, U, V, color=SPEED, linewidth=WIDTHS)
    starts = np.array([segment[0] for segment in result.lines.get_segments()])
    before = result.lines.get_paths()
    change(result.lines)
    assert result.lines.get_paths() is not before
    assert_segments_keep_their_styles(result.lines, bilinear(WIDTHS, starts))
    assert result.arrows.norm is result.lines.norm
    pixels_of(axes_pair[1].figure)
    with pytest.raises(ValueError, match="set_array takes one value per segment"):
        result.lines.set_array(np.ones(3))


def test_styled_lines_with_no_segments_or_a_list_of_widths(axes_pair):
    _, ours = axes_pair
    empty = corvane.streamplot(ours, X, Y, U, V, color=SPEED, linewidth=WIDTHS, minlength=100).lines
    assert empty.get_paths() == [] and empty.get_segments() == [] and empty.get_array().shape == (0,)
    empty.set_clim(1, 2)
    # A list of widths with a colour array: the paths take them in turn, as
    # a LineCollection's do.
    listed = corvane.streamplot(ours, X, Y, U, V, color=SPEED, linewidth=[1, 2, 3]).lines
    assert list(listed.get_linewidths()) == [1, 2, 3]
    assert_segments_keep_their_styles(listed)
    pixels_of(ours.figure)


def test_grouped_segments_draw_the_picture_of_one_path_each():
    # The same segments drawn one path each, as streamplot draws them: the
    # pictures differ by the faint seams that drawing leaves wherever two
    # segments meet, which the grouped one leaves only where groups meet.
    pictures = []
    for grouped in (True, False):
        figure = plt.figure(figsize=(6, 4), dpi=100)
        ax = figure.add_axes([0, 0, 1, 1])
        result = corvane.streamplot(ax, X, Y, U, V, color=SPEED, linewidth=WIDTHS, density=0.7)
        result.arrows.set_visible(False)
        lines = result.lines
        if not grouped:
            starts = np.array([segment[0] for segment in lines.get_segments()])
            lines.set_visible(False)
            ax.add_collection(LineCollection(lines.get_segments(), linewidths=bilinear(WIDTHS, starts),
                                             cmap=lines.cmap, norm=lines.norm, array=lines.get_array()))
        pictures.append(pixels_of(figure))
        plt.close(figure)
    grouped, each = pictures
    difference = np.abs(grouped - each).max(axis=2)
    drawn = (each.sum(axis=2) < 3 * 255).sum()
    assert drawn > 0.05 * difference.size
    assert (difference > 40).sum() < 0.05 * drawn and difference.mean() < 1.0


def test_a_colour_array_shows_its_colours(axes_pair):
    theirs, ours = axes_pair
    x_only = np.broadcast_to(X, U.shape)  # red on the west, blue on the east
    result = corvane.streamplot(ours, X, Y, U, V, color=x_only, cmap="coolwarm", linewidth=3, density=0.6)
    pixels = pixels_of(ours.figure)
    bbox = ours.get_window_extent()
    height = pixels.shape[0]
    west = pixels[int(height - bbox.y1) + 5:int(height - bbox.y0) - 5, int(bbox.x0) + 3:int(bbox.x0) + 30]
    east = pixels[int(height - bbox.y1) + 5:int(height - bbox.y0) - 5, int(bbox.x1) - 30:int(bbox.x1) - 3]
    drawn = lambda part: part[part.sum(axis=2) < 600]  # noqa: E731
    assert (drawn(west)[:, 2] > drawn(west)[:, 0]).mean() > 0.9  # coolwarm's low end is blue
    assert (drawn(east)[:, 0] > drawn(east)[:, 2]).mean() > 0.9
    assert len(result.lines.get_paths()) > 100


def test_arrows_follow_the_lines_colour_mapping(axes_pair):
    _, ours = axes_pair
    result = corvane.streamplot(ours, X, Y, U, V, color=SPEED, cmap="viridis", arrowsize=2)
    heads = result.arrows
    before = heads.to_rgba(heads.get_array()).copy()
    result.lines.set_clim(0, 1000)  # every value at the low end
    pixels = pixels_of(ours.figure)
    assert heads.get_clim() == (0, 1000)
    low = np.array(matplotlib.colormaps["viridis"](0.0)[:3]) * 255
    # A head's centre is now viridis' darkest purple, as the lines there are.
    centres = np.array([path.vertices[:3].mean(axis=0) for path in heads.get_paths()])
    xy = ours.transData.transform(centres)
    found = pixels[(pixels.shape[0] - xy[:, 1]).astype(int), xy[:, 0].astype(int)]
    assert (np.abs(found - low).max(axis=1) < 40).mean() > 0.8
    assert not np.allclose(before, heads.to_rgba(heads.get_array()))
    result.lines.set_cmap("magma")
    result.lines.set_norm(LogNorm(1, 100))
    assert heads.get_cmap().name == "magma" and heads.norm is result.lines.norm
    assert ours.figure.colorbar(result.lines).mappable is result.lines


def test_norm_vmin_vmax(axes_pair):
    a = corvane.streamplot(axes_pair[0], X, Y, U, V, color=SPEED, norm=LogNorm(0.5, 20))
    b = corvane.streamplot(axes_pair[1], X, Y, U, V, color=SPEED, vmin=1, vmax=4)
    assert isinstance(a.lines.norm, LogNorm) and a.arrows.norm is a.lines.norm
    assert b.lines.get_clim() == b.arrows.get_clim() == (1, 4)
    with pytest.raises(ValueError, match="Passing a Normalize instance simultaneously with vmin/vmax"):
        corvane.streamplot(axes_pair[0], X, Y, U, V, color=SPEED, norm=LogNorm(), vmin=1)


def test_zorder_alpha_label_and_transform_reach_the_collections(axes_pair):
    _, ours = axes_pair
    shift = matplotlib.transforms.Affine2D().translate(10, 0) + ours.transData
    result = corvane.streamplot(ours, X, Y, U, V, zorder=5, alpha=0.4, label="flow", transform=shift,
                                linestyle="--")
    for artist in (result.lines, result.arrows):
        assert artist.get_zorder() == 5 and artist.get_alpha() == 0.4 and artist.get_transform() is shift
    assert result.lines.get_label() == "flow" and result.arrows.get_label() != "flow"
    assert ours.get_xlim() == (X[0] + 10, X[-1] + 10)
    assert [handle.get_label() for handle in ours.get_legend_handles_labels()[0]] == ["flow"]


def test_minlength_drops_short_lines_in_axes_units(axes_pair):
    everything = corvane.streamplot(axes_pair[0], X, Y, U, V, minlength=0)
    long_only = corvane.streamplot(axes_pair[1], X, Y, U, V, minlength=0.5)
    lengths = [np.hypot(np.diff(line[:, 0]) / 3.0, np.diff(line[:, 1]) / 2.0).sum()
               for line in everything.placement.streamlines]
    assert len(long_only.lines.get_paths()) == sum(length > 0.5 for length in lengths) < len(lengths)


@pytest.mark.parametrize("arguments, message", [
    ({"start_points": [[0, 1, 2]]}, r"start_points must be an \(N, 2\) array"),
    ({"start_points": [[3, 1]]}, "start_points: seed 1 .* lies outside the field's domain"),
    ({"integration_direction": "up"}, "'up' is not a valid value for integration_direction"),
    ({"maxlength": 0}, "maxlength must be a positive number"),
    ({"maxlength": "4"}, "maxlength must be a positive number"),
    ({"arrowstyle": "fancy"}, "arrowstyle 'fancy' is not supported"),
    ({"density": 0}, "density must be positive"),
    ({"density": (1, 2, 3)}, "density must be a number or a"),
    ({"density": 100}, "density 100 gives lines 0.0012 apart, out of the placement's range"),
    ({"density": 2, "separating_percent": 2}, "give density or separating_distance"),
    ({"norm": LogNorm()}, "norm, vmin and vmax take a color array"),
    ({"color": np.ones((3, 3))}, r"color must have the shape of u, \(40, 60\)"),
    ({"linewidth": np.ones((40, 61))}, r"linewidth must have the shape of u"),
    ({"minlength": -1}, "minlength must be a number of at least 0"),
    ({"arrowsize": 0}, "arrowsize must be a positive number"),
])
def test_unsupported_arguments_are_named(axes_pair, arguments, message):
    with pytest.raises(ValueError, match=message):
        corvane.streamplot(axes_pair[1], X, Y, U, V, **arguments)


def closest_approach(lines, spacing):
    """The least distance between points of two different lines, each
    line's points taken about `spacing` apart."""
    step = np.median(np.hypot(*np.diff(lines[0], axis=0).T))
    lines = [line[::max(1, int(spacing / step))] for line in lines]
    closest = np.inf
    for k, line in enumerate(lines[:-1]):
        others = np.concatenate(lines[k + 1:])
        gaps = np.hypot(line[:, None, 0] - others[None, :, 0], line[:, None, 1] - others[None, :, 1])
        closest = min(closest, gaps.min())
    return closest


def test_unbroken_lines_run_past_other_lines_as_streamplots_do(axes_pair):
    theirs, ours = axes_pair
    broken = corvane.streamplot(ours, X, Y, U, V, maxlength=1.0)
    unbroken = corvane.streamplot(ours, X, Y, U, V, broken_streamlines=False, maxlength=1.0)
    distance = broken.placement.parameters["separating_distance"]
    # Broken lines keep half a distance apart (a ring closing, a little
    # less); unbroken ones come nearer, as matplotlib's unbroken ones do.
    assert closest_approach(broken.placement.streamlines, distance / 5) > 0.25 * distance
    assert closest_approach(unbroken.placement.streamlines, distance / 5) < 0.1 * distance
    reference = theirs.streamplot(X, Y, U, V, broken_streamlines=False, maxlength=1.0)
    reference_lines = [np.concatenate(([s[0] for s in run], [run[-1][1]])) for run in _runs(reference.lines)]
    assert closest_approach(reference_lines, distance / 5) < 0.1 * distance
    # The same container, and the seeds still at the distance: fewer,
    # longer lines.
    assert isinstance(unbroken, StreamplotSet) and isinstance(unbroken.lines, LineCollection)
    assert isinstance(unbroken.arrows, PatchCollection) and len(unbroken.arrows.get_paths()) > 10
    assert len(unbroken.placement) < len(broken.placement)
    assert max(map(len, unbroken.placement.streamlines)) > max(map(len, broken.placement.streamlines))


def _runs(segments):
    """matplotlib's streamplot segments joined into their lines: a line's
    segments follow one another end to start."""
    runs = []
    for segment in segments.get_segments():
        if runs and np.array_equal(runs[-1][-1][1], segment[0]):
            runs[-1].append(segment)
        else:
            runs.append([segment])
    return runs


@pytest.mark.parametrize("name, mode, maxlength", [("turbulence", "even", 0.3), ("vortex", "classic", 1.0)])
def test_maxlength_caps_each_way_of_every_line(name, mode, maxlength):
    field = corvane.read(EXAMPLES / f"{name}.vec")
    figure, ax = plt.subplots()
    result = corvane.streamplot(ax, field.x, field.y, field.u, field.v, broken_streamlines=False,
                                maxlength=maxlength, mode=mode)
    plt.close(figure)
    side = field.x[-1] - field.x[0]
    lengths = np.array([np.hypot(*np.diff(line, axis=0).T).sum() / side for line in result.placement.streamlines])
    # Each way from the seed at most maxlength (a step's rounding, and the
    # even mode's last step onto the border or the line's own start).
    step = 1.0 / 512
    assert lengths.max() <= 2 * (maxlength + 2 * step)
    assert lengths.max() > maxlength


def test_unbroken_lines_grow_every_start_point_as_streamplots_do(axes_pair):
    points = [(0.5, 1.0), (0.51, 1.0)]
    broken = corvane.streamplot(axes_pair[0], X, Y, U, V, start_points=points)
    unbroken = corvane.streamplot(axes_pair[1], X, Y, U, V, start_points=points, broken_streamlines=False)
    assert 1 not in broken.placement.seed_origins
    assert {0, 1} <= set(unbroken.placement.seed_origins)


def test_progress_reports_every_streamline_and_places_the_same():
    counts = []
    stepped = corvane.place(U, V, X, Y, mode="even", progress=counts.append)
    whole = corvane.place(U, V, X, Y, mode="even")
    assert counts == list(range(1, len(whole) + 1))
    assert all(np.array_equal(a, b) for a, b in zip(stepped.streamlines, whole.streamlines))
    assert stepped.finished and len(stepped) == len(whole)


def test_plot_takes_the_same_styling(axes_pair):
    _, ours = axes_pair
    placement = corvane.place(U, V, X, Y, separating_percent=3)
    artist = corvane.plot(ours, placement, color=SPEED, linewidth=1 + SPEED, cmap="magma", arrows=True,
                          arrowsize=1.5, zorder=4, alpha=0.5, vmin=0, vmax=3)
    heads = [c for c in ours.collections if c is not artist][0]
    segments = sum(len(line) - 1 for line in placement.streamlines)
    assert artist.get_array().shape == (segments,) and len(artist.get_segments()) == segments
    assert_segments_keep_their_styles(artist, 1 + bilinear(SPEED, np.array([s[0] for s in artist.get_segments()])))
    assert artist.get_clim() == heads.get_clim() == (0, 3)
    artist.set_clim(1, 2)
    assert heads.get_clim() == (1, 2) and heads.get_zorder() == 4 and heads.get_alpha() == 0.5
    with pytest.raises(ValueError, match="taper takes one colour and one linewidth"):
        corvane.plot(ours, placement, taper=True, linewidth=SPEED)


def test_progress_true_shows_the_count_on_standard_error(capfd):
    placement = corvane.place(U, V, X, Y, progress=True)
    err = capfd.readouterr().err
    assert "placing" in err and f"{len(placement)} streamlines" in err and err.endswith("\n")


@pytest.mark.parametrize("arguments, message", [
    ({"color": [1, 2, 3]}, r"color must be a colour, a list of colours or an array of the grid's shape, got \[1, 2"),
    ({"color": np.ones(60)}, r"color must be .* got an array of shape \(60,\)"),
    ({"linewidth": "thick"}, "linewidth must be a number, a list of numbers or an array of the grid's shape"),
    ({"zorder": "top"}, "zorder must be a number, got 'top'"),
    ({"transform": 5}, "transform must be a matplotlib Transform or a cartopy CRS, got 5"),
])
def test_one_value_styles_are_checked_before_drawing(axes_pair, arguments, message):
    with pytest.raises(ValueError, match=message):
        corvane.streamplot(axes_pair[1], X, Y, U, V, **arguments)
    with pytest.raises(TypeError, match="progress must be True, False, None or a callable"):
        corvane.place(U, V, X, Y, progress=5)
