"""What plot and streamplot share in styling streamlines: values of a grid
along the lines, per-segment geometry, one colour mapping for lines and
arrowheads, and the arrowheads themselves."""

import numpy as np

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
    ny, nx = values.shape
    gx = (points[:, 0] - field.x[0]) / ((field.x[-1] - field.x[0]) / (nx - 1))
    gy = (points[:, 1] - field.y[0]) / ((field.y[-1] - field.y[0]) / (ny - 1))
    # On the right and top borders the cell before the border, as the engine.
    i = np.clip(np.floor(gx).astype(np.int64), 0, nx - 2)
    j = np.clip(np.floor(gy).astype(np.int64), 0, ny - 2)
    tx = gx - i
    ty = gy - j
    bottom = values[j, i] + tx * (values[j, i + 1] - values[j, i])
    top = values[j + 1, i] + tx * (values[j + 1, i + 1] - values[j + 1, i])
    blend = bottom + ty * (top - bottom)
    beside = ~np.isfinite(blend)
    if not beside.any():
        return blend
    # Only the points beside a NaN node take the slower way.
    i, j, tx, ty = i[beside], j[beside], tx[beside], ty[beside]
    total = np.zeros(len(i))
    weighted = np.zeros(len(i))
    all_nearest_nan = np.ones(len(i), bool)
    for di, dj, wx, wy, nearest_x, nearest_y in ((0, 0, 1 - tx, 1 - ty, tx <= 0.5, ty <= 0.5),
                                                 (1, 0, tx, 1 - ty, tx >= 0.5, ty <= 0.5),
                                                 (0, 1, 1 - tx, ty, tx <= 0.5, ty >= 0.5),
                                                 (1, 1, tx, ty, tx >= 0.5, ty >= 0.5)):
        corner = values[j + dj, i + di]
        finite = np.isfinite(corner)
        weight = np.where(finite, wx * wy, 0.0)
        total += weight
        weighted += weight * np.where(finite, corner, 0.0)
        all_nearest_nan &= ~(nearest_x & nearest_y) | ~finite
    with np.errstate(invalid="ignore", divide="ignore"):
        blend[beside] = np.where(all_nearest_nan | (total == 0.0), np.nan, weighted / total)
    return blend


def segments_of(lines):
    """Every segment of the lines as one (m, 2, 2) array, in line order."""
    if not lines:
        return np.empty((0, 2, 2))
    points = np.concatenate(lines)
    ends = np.cumsum([len(line) for line in lines])
    starts = np.ones(len(points) - 1, bool)
    starts[ends[:-1] - 1] = False  # the last point of a line starts no segment
    first = np.flatnonzero(starts)
    return np.stack((points[first], points[first + 1]), axis=1)


def values_along(array, field, segments, name):
    """A grid array's values at each segment's first point (as streamplot
    samples them), NaN where the nearest node is masked (see grid_at)."""
    return grid_at(grid_values(array, field, name), field, segments[:, 0])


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
    heads long. Returns the triangles and the point each one sits on."""
    heads, places = [], []
    for line in lines:
        steps = np.hypot(*np.diff(line, axis=0).T)
        arc = np.concatenate(([0.0], np.cumsum(steps)))
        if arc[-1] < 2.0 * size:
            continue
        at = np.arange(spacing * 0.5, arc[-1], spacing) if arc[-1] >= spacing else np.array([arc[-1] * 0.5])
        for k in np.clip(np.searchsorted(arc, at), 1, len(line) - 1):
            direction = line[k - 1] - line[k]
            norm = np.hypot(*direction)
            if norm == 0.0:
                continue
            direction = direction / norm
            side = np.array([-direction[1], direction[0]])
            tip = line[k] + direction * (size * 0.5)
            base = line[k] - direction * (size * 0.5)
            heads.append(np.array([tip, base + side * (size * 0.35), base - side * (size * 0.35)]))
            places.append(line[k])
    return heads, np.array(places).reshape(-1, 2)


def to_data(ax, transform, points):
    """Points given in a transform's coordinates, in the axes' data
    coordinates; a cartopy CRS is made a transform as its GeoAxes does."""
    if transform is None or transform is ax.transData:
        return points
    if hasattr(transform, "_as_mpl_transform"):
        transform = transform._as_mpl_transform(ax)
    return (transform - ax.transData).transform(points)
