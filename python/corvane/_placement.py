"""Placements: running the engine, stepping it, and what comes out."""

import numbers

import numpy as np

from . import _corvane
from ._arrays import is_dataset
from ._field import Field
from ._geographic import check_coordinates, geographic_placement
from ._paths import fs_path
from ._progress import placed_with_progress
from ._report import QualityReport

def _number(name, value, optional=False):
    """A parameter as a float, for the core's range checks; TypeError for
    anything that is not a real number (booleans included)."""
    if optional and value is None:
        return None
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a number, got {value!r}")
    try:
        return float(value)
    except OverflowError:  # an int beyond any double: out of every range
        return float("inf") if value > 0 else float("-inf")


def _start_points(start_points):
    """start_points as a list of (x, y) floats, as matplotlib takes them: an
    (N, 2) array-like."""
    if start_points is None:
        return None
    try:
        points = np.asarray(start_points, dtype=float)
    except (TypeError, ValueError):
        raise ValueError(f"start_points must be an (N, 2) array of x, y, got {start_points!r}") from None
    if points.ndim != 2 or points.shape[1] != 2:
        raise ValueError(f"start_points must be an (N, 2) array of x, y, got shape {points.shape}")
    return [(float(x), float(y)) for x, y in points]


def _checked_parameters(field, separating_distance=None, separating_percent=None, saturation_ratio=None,
                        sampling_step=1, integration_step=1.0, mode="classic", start_points=None,
                        integration_direction="both"):
    if not isinstance(mode, str):
        raise TypeError(f"mode must be a string, got {mode!r}")
    if not isinstance(integration_direction, str):
        raise TypeError(f"integration_direction must be a string, got {integration_direction!r}")
    return _corvane.Parameters(
        field._core,
        separating_distance=_number("separating_distance", separating_distance, optional=True),
        separating_percent=_number("separating_percent", separating_percent, optional=True),
        saturation_ratio=_number("saturation_ratio", saturation_ratio, optional=True),
        sampling_step=_number("sampling_step", sampling_step),
        integration_step=_number("integration_step", integration_step),
        mode=mode,
        start_points=_start_points(start_points),
        integration_direction=integration_direction,
    )


def _figure_options(taper, width, background, line_width, color, color_by, colormap, range, colorbar, arrows,
                    arrow_spacing, axes=False, xlabel=None, ylabel=None, title=None, mask_color=None,
                    colorbar_label=None, line_width_by=None, line_width_range=None):
    """The figure keywords of `Placement.save` as the bound value, after the
    checks of their types."""
    numbers = {name: _number(name, value, optional=True)
               for name, value in (("width", width), ("line_width", line_width), ("arrow_spacing", arrow_spacing))}
    for name, value in (("background", background), ("color", color), ("color_by", color_by),
                        ("colormap", colormap), ("xlabel", xlabel), ("ylabel", ylabel), ("title", title),
                        ("mask_color", mask_color), ("colorbar_label", colorbar_label),
                        ("line_width_by", line_width_by)):
        if value is not None and not isinstance(value, str):
            raise TypeError(f"{name} must be a string, got {value!r}")
    if range is not None:
        low, high = range
        range = (_number("range", low), _number("range", high))
    if line_width_range is not None:
        low, high = line_width_range
        line_width_range = (_number("line_width_range", low), _number("line_width_range", high))
    return _corvane.FigureOptions(
        axes=bool(axes),
        xlabel=xlabel,
        ylabel=ylabel,
        title=title,
        mask_color=mask_color,
        colorbar_label=colorbar_label,
        line_width_by=line_width_by,
        line_width_range=line_width_range,
        taper=bool(taper),
        width=numbers["width"],
        background=background,
        line_width=numbers["line_width"],
        color=color,
        color_by=color_by,
        colormap=colormap,
        range=range,
        colorbar=bool(colorbar),
        arrows=bool(arrows),
        arrow_spacing=numbers["arrow_spacing"],
    )


def _field_of(u, v, x, y, mask, fill_gaps=None):
    if isinstance(u, Field):
        if v is not None or x is not None or y is not None or mask is not None:
            raise TypeError("give either a Field or the arrays u, v, x, y and mask, not both")
        return u._gaps_filled(fill_gaps)
    if v is None and not is_dataset(u):
        raise TypeError("v is missing: give u and v, a Field or an xarray Dataset")
    return Field(u, v, x, y, mask=mask, fill_gaps=fill_gaps)


class Placement:
    """Evenly spaced streamlines placed over a field.

    Made by `corvane.place` (the whole placement) or `Placement.start` (the
    first streamline, then one more per `next_streamline`). Streamlines and
    the domain are in the field's own coordinates. A placement pickles with
    its field, so that it reports, saves and plots by magnitude as before: a
    finished one as its streamlines, a started one as the steps taken, which
    are replayed when it is unpickled (the engine is deterministic).
    Placements of one field pickled together (a list of them) share one copy
    of it.
    """

    def __init__(self, *args, **kwargs):
        raise TypeError("make a Placement with corvane.place() or corvane.Placement.start()")

    @classmethod
    def _run_on(cls, field, parameters, first_streamline_only):
        # How far lines reach (streamplot's broken_streamlines and maxlength)
        # is no parameter of the engine's checks: the engine takes it as is.
        parameters = dict(parameters)
        through_lines = parameters.pop("through_lines", False)
        max_pass_length = parameters.pop("max_pass_length", None)
        checked = _checked_parameters(field, **parameters)
        run = _corvane.PlacementRun(field._core, checked, first_streamline_only, through_lines, max_pass_length)
        return cls._adopt(field, run)

    @classmethod
    def _adopt(cls, field, run):
        placement = object.__new__(cls)
        placement.field = field
        placement._run = run
        placement._streamlines = []
        return placement

    @classmethod
    def start(cls, u, v=None, x=None, y=None, *, mask=None, fill_gaps=None, **parameters):
        """Places the first streamline and returns the placement, ready to
        step with `next_streamline` or by iterating it. Takes the arguments
        of `corvane.place`."""
        return _field_of(u, v, x, y, mask, fill_gaps).start(**parameters)

    def next_streamline(self):
        """Adds the next streamline. Returns False, adding nothing, once the
        placement is finished. Runs without the GIL."""
        return self._run.next_streamline()

    def __iter__(self):
        """Steps the placement to its end, yielding each new streamline."""
        while True:
            before = self._run.count
            if not self._run.next_streamline():
                return
            yield from self._run.streamlines(before)

    @property
    def finished(self):
        """True once no streamline can be added."""
        return self._run.finished

    @property
    def streamlines(self):
        """The streamlines in placement order: (n, 2) float64 arrays of
        (x, y) in the field's coordinates, each from its end downstream,
        through its seed, to its end upstream. The arrays are read-only."""
        if len(self._streamlines) < self._run.count:
            for line in self._run.streamlines(len(self._streamlines)):
                line.flags.writeable = False
                self._streamlines.append(line)
        return list(self._streamlines)

    def __len__(self):
        return self._run.count

    @property
    def domain(self):
        """(x_min, x_max, y_min, y_max) of the domain in the field's
        coordinates, as matplotlib's ``extent``."""
        return self._run.domain

    @property
    def parameters(self):
        """The parameters the placement ran with: lengths in the field's own
        units, the separating distance also in per cent of the longer side;
        start_points as a tuple of (x, y), or None."""
        parameters = self._run.parameters
        return {
            "separating_distance": parameters.separating_distance * self.field._core.data_units_per_domain_unit,
            "separating_percent": parameters.separating_percent,
            "saturation_ratio": parameters.saturation_ratio,
            "sampling_step": parameters.sampling_step,
            "integration_step": parameters.integration_step,
            "mode": parameters.mode,
            "start_points": tuple(self._run.start_points) or None,
            "integration_direction": parameters.integration_direction,
        }

    @property
    def seed_origins(self):
        """For each streamline, in placement order, the index in
        ``start_points`` of the start point it grew from, or -1 for a line of
        the placement's own seeds."""
        return list(self._run.seed_origins)

    def report(self):
        """The quality figures of the streamlines placed so far, as a
        `QualityReport` (``str()`` of it is corvane-place --report's text).
        Runs without the GIL."""
        return QualityReport(*self._run.report())

    def save(self, path, *, taper=False, width=None, background=None, line_width=None, color=None,
             color_by=None, colormap=None, range=None, colorbar=False, arrows=False, arrow_spacing=None,
             coordinates="data", axes=False, xlabel=None, ylabel=None, title=None, mask_color=None,
             colorbar_label=None, line_width_by=None, line_width_range=None):
        """Writes the placement as ``corvane-place -o path`` does, in the format
        the extension names: ``.png``, ``.pdf``, ``.svg`` (figures), ``.eps``,
        ``.vtk``, ``.stl`` or ``.txt`` (the ASCII placement file).

        The keywords are corvane-place's figure options (``line_width`` is
        ``--line-width``, and so on): ``width`` in PNG pixels, ``background``
        (a colour, ``"none"`` or ``"magnitude"``), ``line_width``, ``color``,
        ``color_by="magnitude"`` with ``colormap``, ``range=(low, high)`` and
        ``colorbar`` (``colorbar_label`` its label), ``arrows`` with
        ``arrow_spacing``; ``axes`` (a frame with ticks at round values of the
        outputs' coordinates) with ``xlabel``, ``ylabel`` and ``title``;
        ``mask_color`` for the masked nodes' squares (light grey, ``"none"``
        leaves them out); ``line_width_by="magnitude"`` with
        ``line_width_range=(thinnest, thickest)``; ``taper`` tapers the
        lines of figures and makes ``.eps`` and ``.svg`` files the tapered
        ones. An SVG without style keywords (``taper`` aside) is the plain
        file of ``corvane-place --svg``; an EPS with any other style keyword
        is a styled figure like the PDF, without them the classic EPS. A
        field with a frame is written in its data coordinates, or with
        ``coordinates="domain"`` in the 512-unit domain; the classic EPS
        always keeps the domain's page. The file is written whole or not at
        all. ``path`` is a str, bytes or os.PathLike, as for open(). Raises
        ValueError naming the keyword of a bad style value, or of a style the
        file cannot draw (``arrows=True`` for a ``.vtk``), or the file of an
        unknown extension (and for a path holding a NUL, as open() does), and
        OSError with its message when the file cannot be written.
        """
        figure = _figure_options(taper, width, background, line_width, color, color_by, colormap, range, colorbar,
                                 arrows, arrow_spacing, axes, xlabel, ylabel, title, mask_color, colorbar_label,
                                 line_width_by, line_width_range)
        if not isinstance(coordinates, str):
            raise TypeError(f"coordinates must be a string, got {coordinates!r}")
        self._run.save(fs_path(path), figure, coordinates)

    def __repr__(self):
        state = "finished" if self.finished else "started"
        return f"<corvane.Placement of {len(self)} streamlines, {state}>"

    #: For a frame of a `PlacementSeries`: each streamline's identity, kept
    #: from frame to frame while the line lives (None for a placement alone).
    line_ids = None

    def __getstate__(self):
        run = self._run
        state = {"field": self.field, "parameters": run.parameters, "finished": run.finished}
        if run.reach != (False, None):
            state["reach"] = run.reach
        if self.line_ids is not None:
            state["line_ids"] = self.line_ids
        if run.finished:
            state["streamlines"] = run.domain_streamlines()
            state["seed_origins"] = run.seed_origins
        else:
            state["steps"] = run.steps
        return state

    def __setstate__(self, state):
        field = state["field"]
        if state["finished"]:
            run = _corvane.PlacementRun.restored(field._core, state["parameters"], state["streamlines"],
                                                 state.get("seed_origins", []))
        else:
            run = _corvane.PlacementRun(field._core, state["parameters"], True, *state.get("reach", (False, None)))
            # However many steps the state claims, none is taken past the end.
            for _ in range(state["steps"]):
                if not run.next_streamline():
                    break
        self.field = field
        self._run = run
        self._streamlines = []
        if "line_ids" in state:
            self.line_ids = state["line_ids"]


def place(u, v=None, x=None, y=None, *, separating_distance=None, separating_percent=None, saturation_ratio=None,
          sampling_step=1, integration_step=1.0, mask=None, mode="classic", start_points=None,
          integration_direction="both", progress=None, geographic=False, fill_gaps=None):
    """Places evenly spaced streamlines over the field (u, v) and returns the
    finished `Placement`.

    u, v: arrays of shape (ny, nx); ``u[j, i]``, ``v[j, i]`` is the field at
        ``(x[i], y[j])``, as in matplotlib's ``streamplot``. Any real dtype and
        memory order: a float64 array in C order is used without a copy, any
        other is converted once. A `Field` may stand for all of u, v, x, y
        and mask.
    x, y: 1-D evenly spaced, increasing coordinates of the columns and rows
        (node indices when omitted).
    mask: boolean array of shape (ny, nx), true at masked nodes; NaN in u or
        v masks a node too. Streamlines stay out of the points nearer to a
        masked node than to any other: they reach the coast half-way
        between a masked node and an unmasked one.
    fill_gaps: fill masked gaps up to this many nodes wide (PIV dropouts)
        before placing, as `corvane.read` does; the placement's field is the
        filled one.
    separating_distance: the distance between streamlines in the field's
        units; or separating_percent, in per cent of the domain's longer
        side. The default is corvane-place's: 2.34375 % (12 of 512 units).
    saturation_ratio (1 to 10; by default the mode's own, 1.6 for classic),
        sampling_step (0 to 5) and integration_step (0.1 to 10 units of the
        512-unit domain): as corvane-place's options.
    mode: "classic", the method as it always was, or "even", which leaves no
        holes and fewer short lines (corvane-place --mode).
    start_points: an (N, 2) array of (x, y) in the field's coordinates, as
        streamplot's: each grows its streamline first, through the point
        itself, in the order given; a point nearer than the separating
        distance to the lines before it, or in a masked cell, is skipped
        (see ``seed_origins``); then the placement fills the rest. A point
        outside the domain raises ValueError.
    integration_direction: "both" (the default), "forward" or "backward":
        which way every line grows from its seed.

    u and v may be NumPy masked arrays (as netCDF4 gives): their masked
    elements are masked nodes, as NaN is; x and y may be 2-D as
    ``np.meshgrid`` makes them; xarray DataArrays bring their coordinates
    (see `Field`). ``progress=True`` shows the streamlines placed so far
    (a tqdm bar when tqdm is installed, else a line on standard error);
    a callable is called with that count after each streamline instead.

    ``geographic=True`` takes x and y as longitude and latitude in degrees
    (u, v eastward and northward speeds) and spaces the lines evenly on the
    ground rather than in degrees: the field is resampled onto the
    sinusoidal projection x = (lon - lon0) cos(lat), y = lat, placed there
    and the lines mapped back, so the placement is on the given grid in
    lon/lat. ``separating_distance`` is then in degrees of latitude (about
    111 km each). See docs/python.md for what it does not do.

    The placement runs without the GIL; Ctrl+C stops it between two
    streamlines with KeyboardInterrupt, leaving no placement behind. Raises
    ValueError with corvane-place's message for a parameter out of range, and
    as `Field` does for arrays.
    """
    parameters = {
        "separating_distance": separating_distance,
        "separating_percent": separating_percent,
        "saturation_ratio": saturation_ratio,
        "sampling_step": sampling_step,
        "integration_step": integration_step,
        "mode": mode,
        "start_points": start_points,
        "integration_direction": integration_direction,
    }
    if geographic:
        check_coordinates(u, x, y)
    field = _field_of(u, v, x, y, mask, fill_gaps)
    if geographic:
        return geographic_placement(field, parameters, progress)
    return placed_with_progress(field, parameters, progress)
