"""A call that takes matplotlib's streamplot arguments and draws an evenly
spaced placement in their place."""

import functools
import numbers

import numpy as np

from . import _corvane
from ._arrays import grid_values
from ._field import Field
from ._geographic import check_coordinates, geographic_placement
from ._progress import placed_with_progress
from ._style import (arrowheads, colour_norm, fast_paths, grids_at, head_collection, is_grid_array, link_colours,
                     set_widths, to_data)

# streamplot's density 1 divides the domain into 30 by 30 cells, but its
# lines end at cells already crossed and so lie about 1.2 cells apart: lines
# 1/25 of a side apart draw as much line as its density 1 (the median over
# uniform, vortex, saddle and turbulent flows at densities 0.5, 1 and 2).
_LINES_PER_DENSITY = 25
_ARROWSTYLES = ("-|>", "->")


@functools.cache
def _streamplot_set():
    from matplotlib.streamplot import StreamplotSet

    class CorvaneStreamplotSet(StreamplotSet):
        """matplotlib's StreamplotSet (``lines``, ``arrows``) with the
        placement drawn, under ``placement``."""

        def __init__(self, lines, arrows, placement):
            super().__init__(lines, arrows)
            self.placement = placement

    return CorvaneStreamplotSet


def _density_pair(density):
    pair = density if isinstance(density, (tuple, list, np.ndarray)) else (density, density)
    if len(pair) != 2 or not all(isinstance(d, numbers.Real) and not isinstance(d, bool) for d in pair):
        raise ValueError(f"density must be a number or a (density_x, density_y) pair, got {density!r}")
    if not all(np.isfinite(d) and d > 0 for d in pair):
        raise ValueError(f"density must be positive, got {density!r}")
    return float(pair[0]), float(pair[1])


def density_distance(field, density):
    """The separating distance of a streamplot density, max(width / (25
    density_x), height / (25 density_y)): density 1 on a square domain puts
    lines 1/25 of a side apart, as much line as streamplot draws."""
    dx, dy = _density_pair(density)
    width = float(field.x[-1] - field.x[0])
    height = float(field.y[-1] - field.y[0])
    return max(width / (_LINES_PER_DENSITY * dx), height / (_LINES_PER_DENSITY * dy))


def _check_reach(maxlength, integration_direction):
    if integration_direction not in ("both", "forward", "backward"):
        raise ValueError(f"{integration_direction!r} is not a valid value for integration_direction; "
                         "supported values are 'both', 'forward', 'backward'")
    if not isinstance(maxlength, numbers.Real) or isinstance(maxlength, bool) or not maxlength > 0:
        raise ValueError(f"maxlength must be a positive number, got {maxlength!r}")


def _shown(value):
    return f"an array of shape {value.shape}" if isinstance(value, np.ndarray) else repr(value)


def _check_styles(color, linewidth, zorder, transform):
    """The one-value styles as matplotlib would take them, refused here with
    the argument named rather than deep in a draw."""
    from matplotlib.colors import to_rgba_array
    from matplotlib.transforms import Transform

    if color is not None and not is_grid_array(color):
        try:
            to_rgba_array(color)
        except (TypeError, ValueError):
            raise ValueError(f"color must be a colour, a list of colours or an array of the grid's shape, "
                             f"got {_shown(color)}") from None
    if linewidth is not None and not is_grid_array(linewidth):
        widths = np.asarray(linewidth) if not isinstance(linewidth, bool) else np.asarray("")
        if widths.dtype.kind not in "fiu" or widths.ndim > 1 or widths.size == 0:
            raise ValueError(f"linewidth must be a number, a list of numbers or an array of the grid's shape, "
                             f"got {_shown(linewidth)}")
    if zorder is not None and (isinstance(zorder, bool) or not isinstance(zorder, numbers.Real)):
        raise ValueError(f"zorder must be a number, got {zorder!r}")
    if transform is not None and not isinstance(transform, Transform) and not hasattr(transform, "_as_mpl_transform"):
        raise ValueError(f"transform must be a matplotlib Transform or a cartopy CRS, got {transform!r}")


def _longer_than(lines, width, height, shortest):
    """Whether each line is longer than `shortest` in axes units of the
    domain (its width and height measure 1), in one call over all the lines
    (see line_arrays.cpp)."""
    if not lines:
        return np.empty(0, bool)
    offsets = np.zeros(len(lines) + 1, np.int64)
    np.cumsum([len(line) for line in lines], out=offsets[1:])
    return _corvane.longer_than(np.concatenate(lines), offsets, width, height, shortest)


def streamplot(ax, x, y, u, v, density=1, linewidth=None, color=None, cmap=None, norm=None, arrowsize=1,
               arrowstyle="-|>", minlength=0.1, transform=None, zorder=None, start_points=None, maxlength=4.0,
               integration_direction="both", broken_streamlines=True, *, mode="even", separating_distance=None,
               separating_percent=None, saturation_ratio=None, sampling_step=1, integration_step=1.0, mask=None,
               vmin=None, vmax=None, progress=None, geographic=False, fill_gaps=None, **kwargs):
    """Draws evenly spaced streamlines on ``ax`` with matplotlib's
    ``streamplot`` arguments, in its order, and returns a ``StreamplotSet``
    (``.lines`` a LineCollection, ``.arrows`` a PatchCollection, both on the
    axes; ``.placement`` the `Placement` drawn).

    x, y, u, v: as for streamplot (1-D or meshgrid x and y, evenly spaced
        and increasing); NaN, NumPy masked elements or ``mask`` mask nodes,
        and xarray DataArrays are taken as `corvane.place` takes them.
    density: streamplot's closeness of lines, mapped to the separating
        distance by one rule, max(width / (25 density_x), height / (25
        density_y)): density 1 on a square domain puts lines 1/25 of a side
        apart, which draws about as much line as streamplot's density 1;
        density a number or a (density_x, density_y) pair.
        ``separating_distance`` or ``separating_percent`` set it directly
        instead.
    linewidth, color: one width (points) and one colour, or arrays of the
        grid's shape interpolated bilinearly at each segment's start, as
        streamplot's (masked values leave their segments undrawn); the lines
        then take a value per segment (``get_array``, ``set_array``,
        ``get_segments``) and draw the segments of one drawn colour and
        width (within 2 %) as one path. A colour array is mapped through
        ``cmap`` and ``norm`` (or ``vmin``, ``vmax``; by default the array's
        range). Lines and arrowheads share one mapping: ``set_clim``,
        ``set_norm`` and ``set_cmap`` on ``.lines`` reach the arrows, and
        ``fig.colorbar(result.lines)`` serves both.
    arrowsize, arrowstyle: heads ``arrowsize`` times 0.75 separating
        distances long, every four distances along a line; ``'-|>'`` filled,
        ``'->'`` open; their edges as wide as the line where they sit.
    minlength: lines shorter than this, in axes units of the domain (its
        width and height measure 1), are not drawn.
    zorder, transform: for every artist, as in streamplot (``transform``
        such as cartopy's ``ccrs.PlateCarree()``); other keyword arguments
        (``alpha``, ``label``, ...) go to the collections (``label`` to the
        lines alone).
    mode, saturation_ratio, sampling_step, integration_step: as for
        `corvane.place`; ``mode`` defaults to "even" here. ``progress``,
        ``geographic`` (lon/lat degrees spaced evenly on the ground; the
        density's distance is then taken in degrees of latitude) and
        ``fill_gaps`` (masked gaps up to that many nodes wide filled
        first): as for `corvane.place`.

    start_points: an (N, 2) array in data coordinates, as streamplot's:
        each point grows its line first, through the point, in the order
        given; one nearer than the separating distance to an earlier line or
        in a masked cell is skipped, one outside the domain raises
        ValueError. Unlike streamplot, the placement then fills the rest of
        the domain. integration_direction ('both', 'forward', 'backward')
        applies to every line.

    broken_streamlines: True (the default), lines stop at half the
        separating distance from other lines (the even mode's rule; the
        distance itself in classic mode). False, as streamplot's: a line is
        not ended near another line or its own earlier part; it ends at the
        domain's border, a masked node, a zero of the flow or ``maxlength``.
        Seeds are still chosen at the separating distance from the lines
        placed before them (the longer, unbroken ones), and start points
        are all grown, as streamplot grows them.
    maxlength: the longest a line grows each way from its seed, in axes
        units of the domain (on one that is not square, in units of its
        longer side), as streamplot's, for broken and unbroken lines alike.

    The axes' limits are set tight to the domain, as streamplot sets them.
    """
    from matplotlib import rcParams
    from matplotlib.collections import LineCollection
    from matplotlib.lines import Line2D

    from ._segment_lines import SegmentLines, segment_starts

    _check_reach(maxlength, integration_direction)
    if arrowstyle not in _ARROWSTYLES:
        raise ValueError(f"arrowstyle {arrowstyle!r} is not supported: give '-|>' or '->'")
    if not isinstance(minlength, numbers.Real) or isinstance(minlength, bool) or not minlength >= 0:
        raise ValueError(f"minlength must be a number of at least 0, got {minlength!r}")
    if not isinstance(arrowsize, numbers.Real) or isinstance(arrowsize, bool) or not arrowsize > 0:
        raise ValueError(f"arrowsize must be a positive number, got {arrowsize!r}")
    _check_styles(color, linewidth, zorder, transform)

    if geographic:
        check_coordinates(u, x, y)
    field = Field(u, v, x, y, mask=mask, fill_gaps=fill_gaps)
    colour_array = is_grid_array(color)
    width_array = is_grid_array(linewidth)
    colour_values = grid_values(color, field, "color") if colour_array else None
    width_values = grid_values(linewidth, field, "linewidth") if width_array else None
    if not colour_array and (norm is not None or vmin is not None or vmax is not None):
        raise ValueError("norm, vmin and vmax take a color array")

    def place(field, parameters):
        if geographic:
            return geographic_placement(field, parameters, progress)
        return placed_with_progress(field, parameters, progress)

    # maxlength in axes units of the domain, each way from the seed as
    # streamplot measures it; the engine's domain units make the longer
    # side 512 whatever the field's own units.
    width = float(field.x[-1] - field.x[0])
    height = float(field.y[-1] - field.y[0])
    max_pass_length = float(maxlength) * max(width, height) / field._core.data_units_per_domain_unit
    parameters = {"mode": mode, "saturation_ratio": saturation_ratio, "sampling_step": sampling_step,
                  "integration_step": integration_step, "start_points": start_points,
                  "integration_direction": integration_direction, "through_lines": not broken_streamlines,
                  "max_pass_length": max_pass_length}
    if separating_distance is not None or separating_percent is not None:
        if not (isinstance(density, numbers.Real) and density == 1):
            raise ValueError("give density or separating_distance/separating_percent, not both")
        parameters.update(separating_distance=separating_distance, separating_percent=separating_percent)
        placement = place(field, parameters)
    else:
        distance = density_distance(field, density)
        try:
            placement = place(field, dict(parameters, separating_distance=distance))
        except ValueError as error:
            if "separating_distance" not in str(error):
                raise
            raise ValueError(f"density {density!r} gives lines {distance:g} apart, out of the placement's range: "
                             f"{error}") from None

    lines = [line for line in placement.streamlines if len(line) >= 2]
    lines = [line for line, longer in zip(lines, _longer_than(lines, width, height, float(minlength))) if longer]

    if zorder is None:
        zorder = Line2D.zorder
    if transform is None:
        transform = ax.transData
    if color is None:
        color = ax._get_lines.get_next_color()
    if linewidth is None:
        linewidth = rcParams["lines.linewidth"]
    label = kwargs.pop("label", None)

    line_style = {"zorder": zorder, "transform": transform}
    if not colour_array:
        line_style["colors"] = color
    # Colour and width arrays are read at every segment's start, as
    # streamplot's, and at every head's place.
    grids = {name: grid for name, grid in (("colour", colour_values), ("width", width_values)) if grid is not None}

    def read_at(points):
        return dict(zip(grids, grids_at(list(grids.values()), field, points))) if grids else {}

    # The colour array's range is read first: the array is then in the cache
    # for the reads along the lines.
    colours_norm = colour_norm(colour_values, norm, vmin, vmax) if colour_array else None

    distance = placement.parameters["separating_distance"]
    heads, places = arrowheads(lines, 0.75 * distance * arrowsize, 4.0 * distance)
    head_values = read_at(places)
    if grids:
        points, first = segment_starts(lines)
        along = read_at(points[first])
        values = None
        if colour_array:
            values = along["colour"]  # NaN masked by set_array, as matplotlib's
            line_style.update(cmap=cmap, norm=colours_norm)
        widths = np.nan_to_num(along["width"], nan=0.0) if width_array else linewidth
        collection = SegmentLines(points, first, values, widths, label=label, **line_style, **kwargs)
    else:
        # The lines' arrays are the paths' vertices as they are: Path's
        # checks on each would cost more than the rest of the lines' work.
        collection = LineCollection([], linewidths=linewidth, label=label, **line_style, **kwargs)
        collection._paths = fast_paths(lines, None, simplify=True)

    filled = arrowstyle == "-|>"
    head_style = {"zorder": zorder, "transform": transform}
    if colour_array:
        arrows = head_collection(heads, filled, facecolors=None if filled else "none",
                                 edgecolors="face" if filled else None, **head_style, **kwargs)
        arrows.set_array(head_values["colour"])
        link_colours(collection, arrows)
    else:
        arrows = head_collection(heads, filled, facecolors=color if filled else "none", edgecolors=color,
                                 **head_style, **kwargs)
    # The heads' edges as wide as the lines where they sit.
    set_widths(arrows, np.nan_to_num(head_values["width"], nan=0.0) if width_array else linewidth)

    # Tight limits as streamplot gives: the domain's edges are sticky, so
    # autoscaling adds no margin beyond them.
    x_min, x_max, y_min, y_max = placement.domain
    corners = np.array([(x_min, y_min), (x_max, y_max)])
    corners = to_data(ax, transform, corners)
    collection.sticky_edges.x[:] = [corners[0, 0], corners[1, 0]]
    collection.sticky_edges.y[:] = [corners[0, 1], corners[1, 1]]
    # In the axes' own coordinates the lines lie inside the domain, whose
    # corners make the data limits: measuring every segment would change
    # nothing. Through another transform they may bulge past them.
    ax.add_collection(collection, autolim=transform is not ax.transData)
    ax.add_collection(arrows, autolim=False)  # heads at the border may reach past it
    ax.update_datalim(corners)
    ax.autoscale_view()
    return _streamplot_set()(collection, arrows, placement)
