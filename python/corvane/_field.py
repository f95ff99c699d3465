"""Fields: the arrays a placement runs on, checked once and kept with the
core's own copy of the samples."""

import numpy as np

from . import _corvane
from ._arrays import field_inputs
from ._paths import fs_path


class Field:
    """A 2D vector field on a regular grid.

    ``u[j, i]`` and ``v[j, i]`` are the field at ``(x[i], y[j])``, row 0 the
    lowest y, as in matplotlib's ``streamplot``. ``x`` and ``y`` are 1-D,
    evenly spaced and increasing (or 2-D as ``np.meshgrid`` makes them: the
    rows of x equal, the columns of y equal); when omitted they are the node
    indices. NaN in ``u`` or ``v``, a masked element of a NumPy masked array
    (as netCDF4 gives), or a true element of ``mask`` marks a masked node:
    no streamline enters the points nearer to a masked node than to any
    other, so lines reach the coast half-way between a masked node and an
    unmasked one. ``fill_gaps=N`` fills masked gaps up to N nodes wide first
    (see `corvane.read`); ``u``, ``v`` and ``mask`` are then the filled
    ones. A masked element in ``x`` or ``y`` is a ValueError.

    xarray DataArrays for u and v bring their coordinates as x and y (the
    dimensions in (y, x) order, or transposed when their coordinates say
    lon/lat or x/y), descending coordinates flipped with the data; a
    Dataset for u alone brings its components by CF standard name
    (``eastward_*``, ``northward_*``) or the names u and v.

    Arrays of any real dtype and memory order are accepted. A float64 array in
    C order is kept as it is, without a copy (so change it no more once the
    field is made); any other is converted to one, a single copy. The engine
    keeps its own copy of the samples in its interleaved layout.

    Raises ValueError for arrays of the wrong shape, ndim or size, fewer than
    2 nodes on an axis, infinite values, and coordinates that are not finite,
    increasing and uniform; TypeError for what is not an array of real numbers.
    """

    def __init__(self, u, v=None, x=None, y=None, *, mask=None, fill_gaps=None):
        u, v, x, y, mask = field_inputs(u, v, x, y, mask)
        core, u, v, mask = _corvane.field_from_arrays(u, v, x, y, mask)
        if fill_gaps is not None:
            core, filled = _corvane.filled_field(core, fill_gaps)
            if filled:
                u, v, mask = core.samples()
        self._adopt(core, u, v, mask, None)

    def _gaps_filled(self, fill_gaps):
        """This field with its masked gaps up to ``fill_gaps`` nodes wide
        filled (see `corvane.read`); itself when none is."""
        if fill_gaps is None:
            return self
        core, filled = _corvane.filled_field(self._core, fill_gaps)
        return Field._from_core(core, self.format) if filled else self

    @classmethod
    def _from_core(cls, core, format):
        field = cls.__new__(cls)
        u, v, mask = core.samples()
        field._adopt(core, u, v, mask, format)
        return field

    def _adopt(self, core, u, v, mask, format):
        self._core = core
        self.u = u
        self.v = v
        self.mask = mask
        self.x, self.y = core.coordinates()
        self.format = format

    @property
    def shape(self):
        """(ny, nx), the shape of ``u`` and ``v``."""
        return self.u.shape

    @property
    def frame(self):
        """(origin_x, origin_y, spacing_x, spacing_y) of the nodes in the
        field's own coordinates, or None for a field without one (a .vec
        file: its coordinates are the 512-unit domain's)."""
        return self._core.frame

    def place(self, **parameters):
        """The whole placement on this field; see `corvane.place`."""
        from ._placement import Placement

        return Placement._run_on(self, parameters, first_streamline_only=False)

    def start(self, **parameters):
        """A placement of the first streamline on this field, to step on
        from; see `corvane.Placement.start`."""
        from ._placement import Placement

        return Placement._run_on(self, parameters, first_streamline_only=True)

    def __repr__(self):
        ny, nx = self.shape
        source = f" from {self.format}" if self.format else ""
        return f"<corvane.Field {nx} x {ny}{source}>"

    # The arrays and the frame pickle; the core's samples are made again from
    # them, exactly, on the other side.
    def __getstate__(self):
        return {"u": self.u, "v": self.v, "mask": self.mask, "frame": self.frame, "format": self.format}

    def __setstate__(self, state):
        core = _corvane.field_from_state(state["u"], state["v"], state["mask"], state["frame"])
        self._adopt(core, np.asarray(state["u"]), np.asarray(state["v"]), np.asarray(state["mask"]), state["format"])


def read(path, *, format=None, u=None, v=None, array=None, index=None, fill_gaps=None):
    """Reads a field file into a `Field`, with corvane-place's readers.

    The format follows the extension (``.vec``, ``.npy``, ``.npz``, ``.vtk``,
    ``.vti``, ``.nc``, ``.csv``/``.txt``/``.dat``) unless ``format`` names
    one. ``u`` and ``v`` name the arrays,
    variables or columns of the two components, ``array`` the VTK vector
    array, ``index`` a dict of the index to take on each other NetCDF
    dimension, as a dict (``{"time": 3}``) or as text (``"time=3"``, several
    separated by commas: ``"time=3,depth=0"``). A field read from data keeps its frame, so
    its placements come out in its own coordinates; a ``.vec`` field has
    none (its coordinates are the 512-unit domain's). ``fill_gaps=N`` (0 to
    100) fills each group of masked nodes (joined side by side or corner to
    corner) that is at most N nodes wide on both axes and off the border,
    as PIV dropouts are: layer by layer from its rim, each node takes the
    mean of its unmasked or already filled neighbours above, below, left
    and right; wider gaps and gaps on the border stay masked (corvane-place
    --fill-gaps). ``path`` is a str,
    bytes or os.PathLike, as for open(). Raises OSError with the reader's
    message, which names the file and what is wrong with it; ValueError for
    an option the format does not take (``u=`` for a .vtk file), for a
    ``fill_gaps`` that is not a whole number from 0 to 100, for a path
    holding a NUL and for a CORVANE_MAX_INPUT_BYTES that is not a size (the
    variable sets the input limit, as for corvane-place).
    Ctrl+C stops a long read with KeyboardInterrupt.
    """
    return read_frame(path, format=format, u=u, v=v, array=array, index=index, fill_gaps=fill_gaps)[0]


def read_frame(path, *, format=None, u=None, v=None, array=None, index=None, frames=None, frame=-1,
               fill_gaps=None):
    """`read`, and frame `frame` of a series along the NetCDF dimension
    `frames` (or the leading axis of a stacked .npy or .npz): (Field, the
    series' number of frames, 0 for a single field)."""
    indices = sorted((str(k), int(i)) for k, i in _index_items(index))
    core, read_format, count = _corvane.read_field(fs_path(path), format or "", u or "", v or "", array or "",
                                                   indices, frames or "", int(frame),
                                                   0 if fill_gaps is None else fill_gaps)
    return Field._from_core(core, read_format), count


def _index_items(index):
    """The (dimension, index) pairs of read's index: a dict, or text as
    corvane-place's --index takes it."""
    if index is None:
        return []
    if isinstance(index, str):
        pairs = []
        for item in filter(None, (part.strip() for part in index.split(","))):
            name, equals, value = item.partition("=")
            if not equals or not name.strip() or not value.strip().lstrip("-").isdigit():
                raise ValueError(f"index must be NAME=N[,NAME=N...], got {index!r}")
            pairs.append((name.strip(), int(value)))
        return pairs
    if not hasattr(index, "items"):
        raise TypeError(f"index must be a dict or NAME=N text, got {index!r}")
    return index.items()
