"""Time series: the placements of a field's frames, made as they are asked
for, and their animation with matplotlib."""

import glob
import os
from collections.abc import Sequence

import numpy as np

from . import _corvane
from ._arrays import _is_xarray
from ._field import Field, read_frame
from ._paths import fs_path
from ._placement import Placement, _checked_parameters
from ._progress import _reporter


class _ArrayFrames:
    """Frames from arrays with a leading time axis (NumPy, masked, xarray)."""

    def __init__(self, u, v, x, y, mask, time, fill_gaps=None):
        if _is_xarray(u, "DataArray"):
            if not _is_xarray(v, "DataArray"):
                raise TypeError("v must be an xarray DataArray when u is one")
            time = time if time is not None else ("time" if "time" in u.dims else u.dims[0])
            if time not in u.dims or time not in v.dims:
                raise ValueError(f"u and v must both have the time dimension {time!r}; u has {u.dims}")
            self.count = u.sizes[time]
            self.times = np.asarray(u[time].values) if time in u.coords else np.arange(self.count)
            self._frame = lambda k: Field(u.isel({time: k}), v.isel({time: k}), x, y, mask=mask, fill_gaps=fill_gaps)
            return
        if time is not None:
            raise ValueError("time names the time dimension of xarray inputs; NumPy arrays have it first")
        if np.ndim(u) != 3 or np.shape(v) != np.shape(u):
            raise ValueError(f"u and v must be arrays of shape (nt, ny, nx), got {np.shape(u)} and {np.shape(v)}")
        self.count = np.shape(u)[0]
        self.times = np.arange(self.count)
        per_frame_mask = mask is not None and np.ndim(mask) == 3
        self._frame = lambda k: Field(u[k], v[k], x, y, mask=mask[k] if per_frame_mask else mask,
                                      fill_gaps=fill_gaps)

    def field(self, k):
        return self._frame(k)


class _FileFrames:
    """Frames read one at a time from a file's series or from files."""

    def __init__(self, paths, frames, options):
        self._options = options
        if len(paths) == 1:
            first, count = read_frame(paths[0], frames=frames, frame=0, **options)
            self._read = lambda k: read_frame(paths[0], frames=frames, frame=k, **options)[0]
        else:
            first, count = read_frame(paths[0], **options)[0], len(paths)
            self._read = lambda k: read_frame(paths[k], **options)[0]
        self._first = first
        self.count = count
        self.times = np.arange(count)

    def field(self, k):
        if k == 0 and self._first is not None:
            field, self._first = self._first, None
            return field
        return self._read(k)


def _placed_frame(field, parameters, coherence):
    """One frame placed from the lines of the frame before (coherence holds
    them), its lines' identities set."""
    checked = coherence.next_parameters(_checked_parameters(field, **parameters))
    placement = Placement._adopt(field, _corvane.PlacementRun(field._core, checked, False))
    placement.line_ids = tuple(coherence.record(placement._run))
    return placement


def _same_field(a, b):
    return (np.array_equal(a.u, b.u, equal_nan=True) and np.array_equal(a.v, b.v, equal_nan=True)
            and np.array_equal(a.mask, b.mask) and np.array_equal(a.x, b.x) and np.array_equal(a.y, b.y))


class PlacementSeries(Sequence):
    """The placements of a series' frames, made as they are asked for:
    iterating places one frame after another and keeps none of them, so a
    long series never sits in memory. ``series[k]`` places frame k; the
    last one placed is kept, so stepping through in order places each frame
    once, while going back places again from the start of the frame's part.
    ``times`` holds the frames' time coordinates (their indices when there
    are none).

    With ``coherence="lines"`` each frame starts from the lines of the frame
    before (see docs/series.md), and every placement's ``line_ids`` gives
    its lines' identities across frames. A series placed in parts of
    ``chunk`` frames (for workers that place the parts side by side) starts
    each part afresh: ``series.chunks()`` lists the parts as ranges, and
    ``series.place_chunk(c)`` places part c, the same frames as stepping
    through the series gives.
    """

    def __init__(self, frames, parameters, coherence, chunk, progress):
        if coherence not in ("lines", "none"):
            raise ValueError(f"coherence must be 'lines' or 'none', got {coherence!r}")
        if chunk is not None and (not isinstance(chunk, (int, np.integer)) or chunk < 1):
            raise ValueError(f"chunk must be a whole number of frames of 1 or more, got {chunk!r}")
        self._frames = frames
        self._parameters = parameters
        self._coherent = coherence == "lines"
        self._chunk = int(chunk) if chunk is not None else None
        self._progress = progress
        self._last = None  # (k, placement, the coherence after it)
        self.times = frames.times

    def __len__(self):
        return self._frames.count

    def field(self, k):
        """The field of frame k, without placing it."""
        return self._frames.field(self._index(k))

    def _index(self, k):
        if not isinstance(k, (int, np.integer)):
            raise TypeError(f"a series is indexed by whole numbers, got {k!r}")
        n = len(self)
        if not -n <= k < n:
            raise IndexError(f"frame {k} of a series of {n} frames")
        return int(k) % n

    def _part_start(self, k):
        return 0 if self._chunk is None else k // self._chunk * self._chunk

    def chunks(self):
        """The parts the series is placed in, as ranges of frames."""
        step = self._chunk or max(len(self), 1)
        return [range(start, min(start + step, len(self))) for start in range(0, len(self), step)]

    def place_chunk(self, c):
        """The placements of part c, in order (see chunks())."""
        return [self[k] for k in self.chunks()[c]]

    def __getitem__(self, k):
        if isinstance(k, slice):
            return [self[i] for i in range(*k.indices(len(self)))]
        k = self._index(k)
        if self._last is not None and self._last[0] == k:
            return self._last[1]
        start = self._part_start(k)
        if self._coherent and self._last is not None and start <= self._last[0] < k:
            first, coherence = self._last[0] + 1, self._last[2]
        else:
            first, coherence = (start if self._coherent else k), _corvane.CoherentSeries()
        report, done = _reporter(self._progress) if self._progress else (None, None)
        try:
            for i in range(first, k + 1):
                if not self._coherent:
                    coherence.restart()
                field = self._frames.field(i)
                before = self._last[1] if self._coherent and self._last is not None and self._last[0] == i - 1 \
                    else None
                if before is not None and _same_field(before.field, field):
                    # A frame that does not change keeps the frame before's lines whole.
                    placement = Placement._adopt(field, before._run)
                    placement.line_ids = before.line_ids
                else:
                    placement = _placed_frame(field, self._parameters, coherence)
                self._last = (i, placement, coherence)
                if report:
                    report(i + 1)
        finally:
            if done:
                done()
        return placement

    def __iter__(self):
        for k in range(len(self)):
            yield self[k]

    def __getstate__(self):
        raise TypeError("a PlacementSeries reads its frames where it was made: send workers the arrays of a part "
                        "(see docs/series.md), and get back the placements, which pickle")

    def magnitude_range(self):
        """The smallest and largest speed over every frame's unmasked nodes,
        for one colour scale across the series: (low, high)."""
        low, high = np.inf, -np.inf
        for k in range(len(self)):
            field = self.field(k)
            speed = np.hypot(field.u, field.v)[~field.mask]
            if speed.size:
                low, high = min(low, float(speed.min())), max(high, float(speed.max()))
        return low, high


def place_series(u, v=None, x=None, y=None, *, mask=None, time=None, coherence="lines", chunk=None, progress=None,
                 **parameters):
    """Places every frame of a time series and returns a `PlacementSeries`,
    which places each frame when it is asked for.

    u, v: arrays of shape (nt, ny, nx), frame k being ``u[k]``, ``v[k]``
        (NumPy or masked arrays), or xarray DataArrays with a time
        dimension (``time`` names it: by default "time", or the first
        dimension), whose coordinates become x, y and the series' times.
        Or, for u alone, a path to a file holding a series (a NetCDF file
        with its dimension given by ``frames=``, default "time"; a stacked
        .npy (nt, ny, nx, 2) or .npz with u, v of shape (nt, ny, nx)), or a
        list of paths, or a shell pattern (``"wind_*.nc"``) matching one
        file per frame in sorted order.
    mask: of shape (ny, nx) for every frame, or (nt, ny, nx).
    coherence: "lines" (each frame starts from the lines of the frame
        before, which keep their ``line_ids``) or "none" (every frame placed
        on its own).
    chunk: place the series in parts of this many frames, each part's first
        frame on its own (see `PlacementSeries`).
    progress: True or a callable, as for `corvane.place`, counting frames.
    Other keyword arguments are those of `corvane.place`, for every frame,
    and for files those of `corvane.read` (``format=``, ``array=``,
    ``index=``; the components' names as ``u_name=`` and ``v_name=``);
    ``fill_gaps=`` fills every frame's masked gaps, as for `corvane.place`.
    """
    fill_gaps = parameters.pop("fill_gaps", None)
    if isinstance(u, (str, bytes, os.PathLike, list, tuple)) and v is None:
        if x is not None or y is not None or mask is not None or time is not None:
            raise TypeError("a series read from files takes its coordinates and mask from them")
        reading = {key: parameters.pop(key) for key in ("format", "u_name", "v_name", "array", "index")
                   if key in parameters}
        reading["fill_gaps"] = fill_gaps
        frames = parameters.pop("frames", "time")
        if "u_name" in reading:
            reading["u"] = reading.pop("u_name")
        if "v_name" in reading:
            reading["v"] = reading.pop("v_name")
        if isinstance(u, (list, tuple)):
            paths = list(u)
        else:
            path = fs_path(u)
            text = os.fsdecode(path)
            paths = sorted(glob.glob(text)) if glob.has_magic(text) else [path]
            if not paths:
                raise FileNotFoundError(f"no file matches {text!r}")
        return PlacementSeries(_FileFrames(paths, frames, reading), parameters, coherence, chunk, progress)
    return PlacementSeries(_ArrayFrames(u, v, x, y, mask, time, fill_gaps), parameters, coherence, chunk, progress)


def animate(ax, series, *, interval=200, color_by=None, vmin=None, vmax=None, norm=None, **plot_arguments):
    """A `matplotlib.animation.FuncAnimation` of the series on the axes
    ``ax``: frame k draws ``series[k]`` with `corvane.plot` and the
    arguments given, replacing the frame before. Coloured by magnitude, all
    frames share one colour scale, the series' whole range, unless vmin and
    vmax or norm set one. ``interval`` is the delay between frames in
    milliseconds; save with ``animation.save("movie.mp4", fps=...)``."""
    from matplotlib.animation import FuncAnimation

    from ._plot import plot

    if color_by == "magnitude" and norm is None and vmin is None and vmax is None:
        vmin, vmax = series.magnitude_range()
    drawn = []

    def draw(k):
        for artist in drawn:
            artist.remove()
        before = set(ax.collections)
        plot(ax, series[k], color_by=color_by, vmin=vmin, vmax=vmax, norm=norm, **plot_arguments)
        drawn[:] = [artist for artist in ax.collections if artist not in before]
        return drawn

    return FuncAnimation(ax.figure, draw, frames=len(series), interval=interval, repeat=False)
