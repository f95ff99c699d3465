"""Streamline segments of many colours and widths, drawn as few paths.

matplotlib's streamplot gives every segment a path of its own, so that each
takes its colour and width; Agg then pays for every path apart, and a figure
of a few hundred lines spends most of its time there. Colours come from a
colormap of a few hundred entries, drawn with 8 bits a channel, so most
neighbouring segments are drawn exactly alike, and widths that differ by a
hundredth are the same on the page. Here the segments drawn in one colour
and one width are one path: runs of them along a line are one polyline, the
runs of all lines one compound path (a MOVETO starting each run)."""

import numpy as np
from matplotlib.collections import LineCollection

from . import _corvane
from ._style import fast_paths, set_widths

# Widths are grouped by levels 2 % apart, each group drawn at its segments'
# mean width: within 2 % of each of them, two hundredths of a point on a
# 1-point line, below what antialiasing shows; a relative step keeps it so
# at any resolution and on hairlines.
_WIDTH_STEP = np.log(1.02)


def segment_starts(lines):
    """The lines' points as one (n, 2) array and the index into it of every
    segment's first point, in line order (the last point of a line starts
    none)."""
    if not lines:
        return np.empty((0, 2)), np.empty(0, np.int64)
    points = np.concatenate(lines)
    ends = np.cumsum([len(line) for line in lines])
    starts = np.ones(len(points) - 1, bool)
    starts[ends[:-1] - 1] = False
    return points, np.flatnonzero(starts)


def _drawn_colours(colours):
    """RGBA colours as Agg draws them, 8 bits a channel rounded (agg's
    uround), packed one to a 32-bit number: colours of one number are drawn
    alike. (matplotlib's to_rgba(bytes=True) truncates instead, and would
    put neighbouring entries of a colormap together that Agg tells apart.)"""
    channels = np.floor(colours * 255.0 + 0.5).astype(np.uint8)
    return np.ascontiguousarray(channels).view(np.uint32).ravel()


def _width_levels(widths):
    """Each width's level, 0 for the undrawn width 0 and counted from 1
    upward for the others."""
    positive = widths > 0
    levels = np.zeros(len(widths), np.int64)
    if positive.any():
        steps = np.round(np.log(widths[positive]) / _WIDTH_STEP).astype(np.int64)
        levels[positive] = steps - steps.min() + 1
    return levels


class SegmentLines(LineCollection):
    """A LineCollection of streamline segments, each with its own value for
    the colour mapping and its own width, as streamplot's; drawn as one path
    per group of segments of one drawn colour (the same 8-bit RGBA) and one
    width (within 2 %), see the module's note.

    ``get_array``/``set_array`` and ``get_segments`` are per segment, as on
    streamplot's collection; ``get_paths``, ``get_linewidths`` and the
    colours are per group. A change of the mapping (``set_norm``,
    ``set_clim``, ``set_cmap``, a norm's limits) or of the values groups the
    segments anew, so that every segment keeps its own colour; a colormap
    changed in place (its bad, under or over colours) is seen at the next
    of those."""

    def __init__(self, points, first, values=None, widths=1.0, **style):
        self._points = points
        self._first = first
        self._segment_values = None
        # Widths other than one per segment are matplotlib's: one for all,
        # or a list the paths take in turn.
        widths = np.asarray(widths, float)
        self._segment_widths = widths if widths.shape == first.shape else None
        self._grouping = True
        super().__init__([], **style)
        self._grouping = False
        if self._segment_widths is None:
            self.set_linewidth(widths)
        if values is None:
            self._group()
        else:
            self.set_array(values)

    def set_array(self, A):
        """The values of the colour mapping, one per segment (or None)."""
        if A is None:
            super().set_array(None)
            self._segment_values = None
        else:
            if np.shape(A) != self._first.shape:
                raise ValueError(f"set_array takes one value per segment, {len(self._first)}, "
                                 f"got shape {np.shape(A)}")
            super().set_array(A)
            self._segment_values = self._A
        self._group()

    def get_array(self):
        return self._segment_values

    def get_segments(self):
        return list(np.stack((self._points[self._first], self._points[self._first + 1]), axis=1))

    def autoscale(self):
        if self._segment_values is None:
            raise TypeError("You must first set_array for mappable")
        self.norm.autoscale(self._segment_values)

    def autoscale_None(self):
        if self._segment_values is None:
            raise TypeError("You must first set_array for mappable")
        self.norm.autoscale_None(self._segment_values)

    def changed(self):
        if not self._grouping and self._segment_values is not None:
            self._group()
        super().changed()

    def _group(self):
        # Mapping the values may scale a norm without limits, which calls
        # changed() back: the grouping under way already sees the new limits.
        self._grouping = True
        try:
            self._group_segments()
        finally:
            self._grouping = False

    def _group_segments(self):
        count = len(self._first)
        values = self._segment_values
        widths = self._segment_widths
        if not count:
            self._paths = []
            if values is not None:
                self._A = values
            return
        colours = _drawn_colours(self.to_rgba(values)) if values is not None else None
        levels = _width_levels(widths) if widths is not None else None
        # The groups in the order of their keys (colour above, width level
        # below), each group's segments in line order, gathered in one call
        # (see segment_styles.cpp).
        vertices, codes, bounds, first_of_group, group = _corvane.segment_groups(self._points, self._first,
                                                                                 colours, levels)
        pairs = list(zip(bounds[:-1].tolist(), bounds[1:].tolist()))
        self._paths = fast_paths([vertices[a:b] for a, b in pairs], [codes[a:b] for a, b in pairs])

        if values is not None:
            self._A = values[first_of_group]
        if widths is not None:
            set_widths(self, np.bincount(group, weights=widths) / np.bincount(group))
        self.stale = True
