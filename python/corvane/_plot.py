"""Drawing a placement with matplotlib's collections, so that the axes'
limits, aspect and colour bars treat it like any other artist."""

import numpy as np

from ._arrays import grid_values
from ._style import arrowheads, colour_norm, colour_range, grid_at, is_grid_array, link_colours, to_data, values_along

# The tapered width rule of the tapered EPS, in domain units: from the
# thinnest at the ends to the thickest over the middle half.
_THINNEST = 0.1
_THICKEST = 1.9


def _tapered_widths(n):
    """Width at each of n points: rising by 1.8 / q over points 2..q (q = n
    // 4), holding to point 3q, then falling by the same step, within
    0.1..1.9; a line of fewer than 4 points stays at 0.1."""
    q = n // 4
    if q == 0:
        return np.full(n, _THINNEST)
    k = np.arange(1, n + 1)
    step = 1.8 / q
    rise = np.minimum(k - 1, q - 1)
    fall = np.maximum(k - 3 * q, 0)
    return np.clip(_THINNEST + step * (rise - fall), _THINNEST, _THICKEST)


def _normals(line):
    """Unit normals at every point, from the directions of the neighbouring
    segments (the segment's own at the ends)."""
    tangent = np.empty_like(line)
    tangent[1:-1] = line[2:] - line[:-2]
    tangent[0] = line[1] - line[0]
    tangent[-1] = line[-1] - line[-2]
    length = np.hypot(tangent[:, 0], tangent[:, 1])
    length[length == 0] = 1.0
    return np.column_stack((-tangent[:, 1], tangent[:, 0])) / length[:, None]


def _outline(line, widths):
    """The filled outline of a tapered line: its left side out, its right
    side back."""
    offset = _normals(line) * (widths[:, None] * 0.5)
    return np.concatenate((line + offset, (line - offset)[::-1]))


def plot(ax, placement, *, color="k", linewidth=1.0, taper=False, arrows=False, color_by=None, cmap="viridis",
         norm=None, vmin=None, vmax=None, arrowsize=1.0, arrowstyle="-|>", zorder=None, transform=None, **kwargs):
    """Draws the placement's streamlines on the matplotlib axes ``ax`` and
    returns the artist.

    Plain lines are one `LineCollection`, one path per streamline; with
    ``taper`` each streamline is a filled outline (a `PolyCollection`), as wide
    as the tapered EPS at ``linewidth`` 1 (the widths scale with it, in the
    field's units). ``color_by="magnitude"`` colours every segment by the
    field's magnitude at its middle through ``cmap``, over the range of the
    unmasked samples; the artist then takes a colour bar
    (``fig.colorbar(artist)``), and holds the segments (see below). ``arrows``
    adds arrowheads along the flow, every four separating distances of arc
    length (one on a shorter line), as a second collection, ``arrowsize``
    times their usual size, ``arrowstyle`` ``'-|>'`` filled or ``'->'`` open
    (outlined as wide as the lines). The data limits grow to the domain and the view
    is autoscaled; the aspect is left to the axes.

    As in matplotlib's ``streamplot``, ``color`` (or ``color_by``) and
    ``linewidth`` may be arrays of the grid's shape (NumPy, masked, xarray):
    they are interpolated bilinearly at each segment's start, masked values
    leaving their segments undrawn. The artist then takes a value and a
    width for every segment (``get_array``, ``set_array``, ``get_segments``
    per segment, as streamplot's collection) and draws the segments of one
    drawn colour and width (within 2 %) as one path, grouped anew when the
    mapping changes. Mapped colours go through ``cmap`` and ``norm`` (or
    ``vmin``, ``vmax``), and the arrowheads follow the lines' mapping: ``set_clim``, ``set_norm`` or
    ``set_cmap`` on the artist reach them too. ``zorder``, ``transform`` and
    other keyword arguments (``alpha``, ``label``, ...) go to the collections
    as matplotlib's own take them (``label`` to the lines alone).
    """
    from matplotlib.collections import LineCollection, PolyCollection
    from matplotlib.colors import Normalize

    from ._segment_lines import SegmentLines, segment_starts

    if is_grid_array(color_by):
        color, color_by = color_by, "array"
    elif color_by not in (None, "magnitude"):
        raise ValueError(f"color_by must be None or 'magnitude', or an array of the grid's shape; got {color_by!r}")
    if is_grid_array(color):
        color_by = "array"
    width_array = is_grid_array(linewidth)
    if arrowstyle not in ("-|>", "->"):
        raise ValueError(f"arrowstyle {arrowstyle!r} is not supported: give '-|>' or '->'")
    if taper and (width_array or color_by == "array"):
        raise ValueError("taper takes one colour and one linewidth, not arrays")
    if color_by is None and (norm is not None or vmin is not None or vmax is not None):
        raise ValueError("norm, vmin and vmax take a colour array or color_by='magnitude'")
    lines = [line for line in placement.streamlines if len(line) >= 2]
    field = placement.field
    per_domain_unit = field._core.data_units_per_domain_unit
    values = None
    per_segment = False
    widths = linewidth

    if color_by is None and not taper and not width_array:
        artist = LineCollection(lines, colors=color, linewidths=linewidth, capstyle="round", joinstyle="round")
    elif color_by is None and not taper:
        per_segment = True
        points, first = segment_starts(lines)
        widths = np.nan_to_num(values_along(linewidth, field, points[first], "linewidth"), nan=0.0)
        artist = SegmentLines(points, first, None, widths, colors=color, capstyle="round")
    elif color_by is None:
        outlines = [_outline(line, _tapered_widths(len(line)) * linewidth * per_domain_unit) for line in lines]
        artist = PolyCollection(outlines, facecolors=color, edgecolors="none")
    else:
        per_segment = not taper
        points, first = segment_starts(lines)
        if color_by == "magnitude":
            grid = np.hypot(field.u, field.v)
            values = grid_at(grid, field, (points[first] + points[first + 1]) / 2)
        else:
            values = np.ma.masked_invalid(values_along(color, field, points[first], "color"))
        if color_by == "magnitude" and norm is None:
            magnitudes = grid[~field.mask]
            norm = Normalize(*colour_range(magnitudes)) if magnitudes.size else Normalize()
            norm.vmin = norm.vmin if vmin is None else float(vmin)
            norm.vmax = norm.vmax if vmax is None else float(vmax)
        else:
            norm = colour_norm(np.ma.filled(values, np.nan), norm, vmin, vmax)
        if taper:
            # Each segment as a quadrilateral as wide as its tapered width.
            quads = []
            for line in lines:
                tapered = _tapered_widths(len(line)) * linewidth * per_domain_unit
                offset = _normals(line) * (tapered[:, None] * 0.5)
                left, right = line + offset, line - offset
                quads.extend(np.stack((left[:-1], left[1:], right[1:], right[:-1]), axis=1))
            artist = PolyCollection(quads, cmap=cmap, norm=norm, edgecolors="face", linewidths=0.0)
            artist.set_array(values)
        else:
            if width_array:
                widths = np.nan_to_num(values_along(linewidth, field, points[first], "linewidth"), nan=0.0)
            artist = SegmentLines(points, first, values, widths, cmap=cmap, norm=norm, capstyle="round")
    _style_artist(artist, zorder, transform, kwargs)

    # Plain segments lie inside the domain, whose corners make the data
    # limits below: measuring each of them would change nothing.
    ax.add_collection(artist, autolim=not per_segment or transform is not None)
    x_min, x_max, y_min, y_max = placement.domain
    corners = np.array([(x_min, y_min), (x_max, y_max)])
    corners = to_data(ax, transform, corners)
    ax.update_datalim(corners)
    if arrows:
        # Heads about a separating distance long, four distances apart, as
        # corvane-place spaces them; thicker lines get larger heads.
        distance = placement.parameters["separating_distance"]
        typical_width = float(np.median(widths)) if width_array else linewidth
        size = distance * (0.6 + 0.15 * typical_width) * arrowsize
        heads, places = arrowheads(lines, size, 4.0 * distance)
        # An open head is its outline alone, where a mapping colours the edges.
        filled = arrowstyle == "-|>"
        style = {"edgecolors": "none"} if filled else {"closed": False, "facecolors": "none",
                                                       "linewidths": typical_width}
        if values is None:
            coloured = PolyCollection(heads, **({"facecolors": color} if filled else {"edgecolors": color}), **style)
        else:
            coloured = PolyCollection(heads, cmap=cmap, **style)
            if color_by == "magnitude":
                coloured.set_array(grid_at(grid, field, places))
            else:
                coloured.set_array(np.ma.masked_invalid(grid_at(grid_values(color, field, "color"), field, places)))
            link_colours(artist, coloured)
        kwargs.pop("label", None)
        _style_artist(coloured, zorder, transform, kwargs)
        ax.add_collection(coloured)
    ax.autoscale_view()
    return artist


def _style_artist(artist, zorder, transform, kwargs):
    if zorder is not None:
        artist.set_zorder(zorder)
    if transform is not None:
        artist.set_transform(transform)
    if kwargs:
        artist.set(**kwargs)
