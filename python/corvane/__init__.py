"""Evenly spaced streamlines over 2D vector fields, from NumPy.

    import numpy as np, matplotlib.pyplot as plt, corvane
    y, x = np.mgrid[-1:1:64j, -1:1:64j]
    placement = corvane.place(-y, x, x[0], y[:, 0])
    corvane.plot(plt.gca(), placement)

`place` runs a whole placement; `Placement.start` places the first streamline
and steps on from there; `read` loads a field file; `plot` draws a placement
with matplotlib; `streamplot` draws one from matplotlib's streamplot
arguments; `place_series` places the frames of a time series, and
`animate` makes a matplotlib animation of them. The placement runs in C++ without the GIL, and fields and
placements pickle, so threads, multiprocessing and Dask run many at once.
"""

from ._corvane import __version__
from ._field import Field, read
from ._placement import Placement, place
from ._plot import plot
from ._streamplot import streamplot
from ._report import QualityReport
from ._series import PlacementSeries, animate, place_series

__all__ = ["Field", "Placement", "PlacementSeries", "QualityReport", "animate", "place", "place_series", "plot",
           "read", "streamplot"]
