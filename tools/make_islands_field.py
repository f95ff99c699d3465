#!/usr/bin/python3
# Writes a field read from data for the documentation's picture of the desktop
# program: a uniform stream along x past two round islands (the potential
# flow around each, added), x over [-3, 3] and y over [-2, 2], the nodes
# inside the islands masked (NaN), as a NumPy .npz with u, v, x and y.
#
#   tools/make_islands_field.py OUTPUT.npz
import sys

import numpy as np

if len(sys.argv) != 2:
    sys.exit("usage: make_islands_field.py OUTPUT.npz")
x = np.linspace(-3.0, 3.0, 241)
y = np.linspace(-2.0, 2.0, 161)
X, Y = np.meshgrid(x, y)  # [j, i] is the node at (x[i], y[j])
u = np.ones_like(X)
v = np.zeros_like(X)
inside = np.zeros(X.shape, dtype=bool)
for cx, cy, radius in [(0.4, 0.2, 0.7), (-1.6, -0.7, 0.4)]:
    dx, dy = X - cx, Y - cy
    r2 = np.maximum(dx * dx + dy * dy, 1e-12)
    u -= radius * radius * (dx * dx - dy * dy) / (r2 * r2)
    v -= radius * radius * 2.0 * dx * dy / (r2 * r2)
    inside |= r2 < radius * radius
u[inside] = np.nan
v[inside] = np.nan
np.savez(sys.argv[1], u=u, v=v, x=x, y=y)
