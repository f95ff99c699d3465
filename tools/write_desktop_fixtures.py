#!/usr/bin/python3
# Writes the desktop tests' data fields with NumPy itself (Debian's
# python3-numpy): run from the top folder, `tools/write_desktop_fixtures.py`.
import numpy as np

# 9 x 9 nodes of a uniform flow along x with the middle node masked (NaN):
# the four cells around it lie outside the flow. Element [j, i] is the node
# at column i, row j, row 0 the lowest.
field = np.zeros((9, 9, 2))
field[..., 0] = 1.0
field[..., 1] = 0.2
field[4, 4] = np.nan
np.save("tests/data/desktop/masked_middle.npy", field)
