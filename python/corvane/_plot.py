"""Drawing a placement with matplotlib's collections, so that the axes'
limits, aspect and colour bars treat it like any other artist."""

import numpy as np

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


def _magnitude_at(field, points):
    """The bilinear interpolation of the samples' lengths at points in the
    field's coordinates; NaN where a corner is masked."""
    length = np.hypot(field.u, field.v)
    ny, nx = length.shape
    gx = (points[:, 0] - field.x[0]) / ((field.x[-1] - field.x[0]) / (nx - 1))
    gy = (points[:, 1] - field.y[0]) / ((field.y[-1] - field.y[0]) / (ny - 1))
    # On the right and top borders the cell before the border, as the engine.
    i = np.clip(np.floor(gx).astype(np.int64), 0, nx - 2)
    j = np.clip(np.floor(gy).astype(np.int64), 0, ny - 2)
    tx = gx - i
    ty = gy - j
    bottom = length[j, i] + tx * (length[j, i + 1] - length[j, i])
    top = length[j + 1, i] + tx * (length[j + 1, i + 1] - length[j + 1, i])
    return bottom + ty * (top - bottom)


def _colour_range(magnitudes):
    """The colour limits of the magnitudes: their range, or the single value
    of an empty one (matplotlib then gives every segment the colormap's low
    end) where they differ by no more than 8 times the double's epsilon times
    the largest, the rounding of a few operations, as corvane's own figures
    do: the lengths of unit vectors are 1 plus or minus a few 1e-16, and that
    noise spread over the colormap would paint the rounding."""
    low, high = float(magnitudes.min()), float(magnitudes.max())
    if high - low <= 8.0 * np.finfo(np.float64).eps * abs(high):
        low = high
    return low, high


def _arrowheads(lines, size, spacing):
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


def plot(ax, placement, *, color="k", linewidth=1.0, taper=False, arrows=False, color_by=None, cmap="viridis"):
    """Draws the placement's streamlines on the matplotlib axes ``ax`` and
    returns the artist.

    Plain lines are one `LineCollection`, one path per streamline; with
    ``taper`` each streamline is a filled outline (a `PolyCollection`), as wide
    as the tapered EPS at ``linewidth`` 1 (the widths scale with it, in the
    field's units). ``color_by="magnitude"`` colours every segment by the
    field's magnitude at its middle through ``cmap``, over the range of the
    unmasked samples; the artist then takes a colour bar
    (``fig.colorbar(artist)``), and holds one path per segment. ``arrows``
    adds arrowheads along the flow, every four separating distances of arc
    length (one on a shorter line), as a second collection. The data limits grow to the domain and the view is
    autoscaled; the aspect is left to the axes.
    """
    from matplotlib.collections import LineCollection, PolyCollection

    if color_by not in (None, "magnitude"):
        raise ValueError(f"color_by must be None or 'magnitude', got {color_by!r}")
    lines = [line for line in placement.streamlines if len(line) >= 2]
    field = placement.field
    per_domain_unit = field._core.data_units_per_domain_unit
    values = None

    if color_by is None and not taper:
        artist = LineCollection(lines, colors=color, linewidths=linewidth, capstyle="round", joinstyle="round")
    elif color_by is None:
        outlines = [_outline(line, _tapered_widths(len(line)) * linewidth * per_domain_unit) for line in lines]
        artist = PolyCollection(outlines, facecolors=color, edgecolors="none")
    else:
        segments = [np.stack((line[:-1], line[1:]), axis=1) for line in lines]
        segments = np.concatenate(segments) if segments else np.empty((0, 2, 2))
        values = _magnitude_at(field, segments.mean(axis=1))
        if taper:
            # Each segment as a quadrilateral as wide as its tapered width.
            quads = []
            for line in lines:
                widths = _tapered_widths(len(line)) * linewidth * per_domain_unit
                offset = _normals(line) * (widths[:, None] * 0.5)
                left, right = line + offset, line - offset
                quads.extend(np.stack((left[:-1], left[1:], right[1:], right[:-1]), axis=1))
            artist = PolyCollection(quads, cmap=cmap, edgecolors="face", linewidths=0.0)
        else:
            artist = LineCollection(segments, cmap=cmap, linewidths=linewidth, capstyle="round")
        artist.set_array(values)
        magnitudes = np.hypot(field.u, field.v)[~field.mask]
        if magnitudes.size:
            artist.set_clim(*_colour_range(magnitudes))

    ax.add_collection(artist, autolim=True)
    x_min, x_max, y_min, y_max = placement.domain
    ax.update_datalim([(x_min, y_min), (x_max, y_max)])
    if arrows:
        # Heads about a separating distance long, four distances apart, as
        # corvane-place spaces them; thicker lines get larger heads.
        distance = placement.parameters["separating_distance"]
        heads, places = _arrowheads(lines, distance * (0.6 + 0.15 * linewidth), 4.0 * distance)
        if values is None:
            ax.add_collection(PolyCollection(heads, facecolors=color, edgecolors="none"))
        else:
            coloured = PolyCollection(heads, cmap=cmap, edgecolors="none")
            coloured.set_array(_magnitude_at(field, places))
            coloured.set_clim(artist.get_clim())
            ax.add_collection(coloured)
    ax.autoscale_view()
    return artist
