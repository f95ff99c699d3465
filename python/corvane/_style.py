"""What plot and streamplot share in styling streamlines: values of a grid
along the lines, one colour mapping for lines and arrowheads, the
arrowheads themselves, and paths and widths made without matplotlib's
per-path Python work."""

import itertools

import numpy as np

from . import _corvane
from ._arrays import grid_values


def is_grid_array(value):
    """True for a colour or width given as a 2-D array (NumPy, masked or
    xarray) rather than as one colour or one width."""
    if isinstance(value, np.ndarray):
        return value.ndim == 2
    return type(value).__module__.startswith("xarray") and getattr(value, "ndim", 0) == 2


def grid_at(values, field, points):
    """The bilinear interpolation of a grid of values at points in the
    field's coordinates, as the engine blends directions beside masked
    nodes: over the cell's corners with a finite value, their weights
    renormalised; NaN where the nearest node (each node nearest at a tie)
    holds NaN."""
    return grids_at([values], field, points)[0]


def grids_at(grids, field, points):
    """`grid_at` of grids of one shape at the same points, their cells found
    once, in one call over all the points (see segment_styles.cpp)."""
    ny, nx = grids[0].shape
    spacing_x = (field.x[-1] - field.x[0]) / (nx - 1)
    spacing_y = (field.y[-1] - field.y[0]) / (ny - 1)
    return _corvane.grid_values_at(grids, float(field.x[0]), float(spacing_x), float(field.y[0]), float(spacing_y),
                                   points)


def values_along(array, field, points, name):
    """A grid array's values at points (each segment's first, as streamplot
    samples them), NaN where the nearest node is masked (see grid_at)."""
    return grid_at(grid_values(array, field, name), field, points)


def colour_range(values):
    """The colour limits of finite values: their range, or the single value
    of an empty one (matplotlib then gives every segment the colormap's low
    end) where they differ by no more than 8 times the double's epsilon times
    the largest, the rounding of a few operations, as corvane's own figures
    do: the lengths of unit vectors are 1 plus or minus a few 1e-16, and that
    noise spread over the colormap would paint the rounding."""
    low, high = float(values.min()), float(values.max())
    if high - low <= 8.0 * np.finfo(np.float64).eps * abs(high):
        low = high
    return low, high


def colour_norm(values, norm, vmin, vmax):
    """The norm of colour values: the given one, or a linear one over vmin
    and vmax, each defaulting to the values' own least and greatest."""
    from matplotlib.colors import Normalize

    if norm is not None:
        if vmin is not None or vmax is not None:
            raise ValueError("Passing a Normalize instance simultaneously with vmin/vmax is not supported. "
                             "Please pass vmin/vmax directly to the norm when creating it.")
        return norm
    # The plain extremes (vectorised, and exact) where there is no NaN, the
    # NaN-skipping ones otherwise; only infinite values need the finite ones
    # picked out.
    flat = values.ravel()
    low, high = (flat.min(), flat.max()) if flat.size else (np.nan, np.nan)
    if flat.size and (np.isnan(low) or np.isnan(high)):
        low, high = np.fmin.reduce(flat), np.fmax.reduce(flat)
    if np.isfinite(low) and np.isfinite(high):
        low, high = colour_range(np.array([low, high]))
    else:
        finite = values[np.isfinite(values)]
        low, high = colour_range(finite) if finite.size else (None, None)
    return Normalize(low if vmin is None else vmin, high if vmax is None else vmax)


def link_colours(lines, arrows):
    """Makes the arrowheads follow the lines' colour mapping: a new norm,
    cmap or limits set on the lines reach the heads too, so one colour bar
    and one set_clim serve both."""
    def follow(mappable):
        if arrows.get_cmap() is not mappable.get_cmap():
            arrows.set_cmap(mappable.get_cmap())
        if arrows.norm is not mappable.norm:
            arrows.norm = mappable.norm
        arrows.changed()

    arrows.set_cmap(lines.get_cmap())
    arrows.norm = lines.norm
    lines.callbacks.connect("changed", follow)


def arrowheads(lines, size, spacing):
    """Triangles pointing along the flow (toward each line's first point, its
    downstream end), every `spacing` of arc length starting half a spacing
    in, and one at the middle of a line too short for that but at least two
    heads long. Returns the triangles as one (h, 3, 2) array and the point
    each one sits on, (h, 2)."""
    # Where the heads sit is found in one call over all the lines, with
    # NumPy's own arithmetic (see line_arrays.cpp); their shapes are made all
    # at once.
    if not lines:
        return np.empty((0, 3, 2)), np.empty((0, 2))
    points = np.concatenate(lines)
    offsets = np.zeros(len(lines) + 1, np.int64)
    np.cumsum([len(line) for line in lines], out=offsets[1:])
    k = _corvane.head_points(points, offsets, 2.0 * size, spacing)
    direction = points[k - 1] - points[k]
    norm = np.hypot(direction[:, 0], direction[:, 1])
    kept = norm != 0.0
    k, direction, norm = k[kept], direction[kept], norm[kept]
    direction = direction / norm[:, None]
    side = np.column_stack((-direction[:, 1], direction[:, 0]))
    place = points[k]
    tip = place + direction * (size * 0.5)
    base = place - direction * (size * 0.5)
    heads = np.stack((tip, base + side * (size * 0.35), base - side * (size * 0.35)), axis=1)
    return heads, place


def fast_paths(vertices, codes, simplify=False):
    """One matplotlib Path per vertex array, as Path(vertices, codes) makes
    them for arrays under 128 vertices (never simplified, as a collection
    draws its paths anyway), without its per-path checks: tens of thousands
    of segments would spend most of a figure's time in them. ``codes`` is
    one array (or None) for all the paths, or a list of one per path.
    ``simplify`` marks polylines (codes None) of 128 vertices or more for
    simplification, as Path does, for the backends that draw a collection
    one path at a time."""
    from matplotlib import rcParams
    from matplotlib.path import Path

    threshold = rcParams["path.simplify_threshold"]
    long_simplified = simplify and threshold > 0 and rcParams["path.simplify"]
    new = Path.__new__
    paths = []
    for array, path_codes in zip(vertices, codes if isinstance(codes, list) else itertools.repeat(codes)):
        path = new(Path)
        path._vertices = array
        path._codes = path_codes
        path._readonly = False
        path._should_simplify = long_simplified and path_codes is None and len(array) >= 128
        path._simplify_threshold = threshold
        path._interpolation_steps = 1
        paths.append(path)
    return paths


def set_widths(collection, widths):
    """``collection.set_linewidth(widths)``; for solid lines without scaling,
    one width at a time, the dash patterns they do not have."""
    from matplotlib import rcParams

    widths = np.atleast_1d(np.asarray(widths, float))
    solid = collection._us_linestyles == [(0, None)] and not rcParams["_internal.classic_mode"]
    if widths.size > 1 and solid:
        collection._us_lw = widths
        collection._linewidths = list(widths)
        offset = 0.0 if rcParams["lines.scale_dashes"] else 0
        collection._linestyles = [(offset, None)] * widths.size
        collection.stale = True
    else:
        collection.set_linewidth(widths)


def head_collection(heads, filled, **style):
    """The (h, 3, 2) triangles as a PatchCollection, the one that
    ``PatchCollection([Polygon(head, closed=filled) ...], **style)`` makes,
    without a Polygon each."""
    from matplotlib.collections import PatchCollection
    from matplotlib.path import Path

    collection = PatchCollection([], **style)
    if filled:
        vertices = np.concatenate((heads, heads[:, :1]), axis=1)
        codes = np.array([Path.MOVETO, Path.LINETO, Path.LINETO, Path.CLOSEPOLY], dtype=Path.code_type)
        collection._paths = fast_paths(vertices, codes)
    else:
        collection._paths = fast_paths(np.ascontiguousarray(heads), None)
    return collection


def to_data(ax, transform, points):
    """Points given in a transform's coordinates, in the axes' data
    coordinates; a cartopy CRS is made a transform as its GeoAxes does."""
    if transform is None or transform is ax.transData:
        return points
    if hasattr(transform, "_as_mpl_transform"):
        transform = transform._as_mpl_transform(ax)
    return (transform - ax.transData).transform(points)
