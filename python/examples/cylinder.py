"""The example of docs/python.md: flow past a cylinder with some circulation, the
cylinder masked, placed with corvane and drawn with matplotlib.

    PYTHONPATH=build/python /usr/bin/python3 python/examples/cylinder.py docs/python_cylinder.png
"""

import sys

import matplotlib

matplotlib.use("Agg")

# From here on as docs/python.md shows it.
import matplotlib.pyplot as plt
import numpy as np
import corvane

x = np.linspace(-3, 3, 241)
y = np.linspace(-1.5, 1.5, 121)
X, Y = np.meshgrid(x, y)  # u[j, i] is the flow at (x[i], y[j]), as for streamplot
r2 = np.maximum(X**2 + Y**2, 1e-9)  # the centre lies inside the masked cylinder anyway
a, circulation = 0.6, 2.0
u = 1 - a**2 * (X**2 - Y**2) / r2**2 + circulation * Y / (2 * np.pi * r2)
v = -2 * a**2 * X * Y / r2**2 - circulation * X / (2 * np.pi * r2)

placement = corvane.place(u, v, x, y, mask=r2 < a**2, separating_percent=1.6, mode="even")

fig, ax = plt.subplots(figsize=(9, 4.8))
lines = corvane.plot(ax, placement, color_by="magnitude", cmap="viridis", linewidth=1.2, arrows=True)
fig.colorbar(lines, ax=ax, label="speed", shrink=0.8)
ax.add_patch(plt.Circle((0, 0), a, color="0.85"))
ax.set_aspect("equal")
fig.savefig(sys.argv[1] if len(sys.argv) > 1 else "cylinder.png", dpi=110, bbox_inches="tight")
