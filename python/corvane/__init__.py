"""Evenly spaced streamlines over 2D vector fields, from NumPy.

    import numpy as np, matplotlib.pyplot as plt, corvane
    y, x = np.mgrid[-1:1:64j, -1:1:64j]
    placement = corvane.place(-y, x, x[0], y[:, 0])
    corvane.plot(plt.gca(), placement)

`place` runs a whole placement; `Placement.start` places the first streamline
and steps on from there; `read` loads a field file; `plot` draws a placement
with matplotlib; `streamplot` draws one from matplotlib's streamplot
arguments. The placement runs in C++ without the GIL, and fields and
placements pickle, so threads, multiprocessing and Dask run many at once.
"""

from ._corvane import __version__
from ._field import Field, read
from ._placement import Placement, place
from ._plot import plot
from ._streamplot import streamplot
from ._report import QualityReport

__all__ = ["Field", "Placement", "QualityReport", "place", "plot", "read", "streamplot"]
