#!/usr/bin/python3
"""Writes the NumPy (.npy, .npz) and column-text fixtures of the format
readers' tests with NumPy itself, into tests/data/formats/.

    /usr/bin/python3 tools/write_format_fixtures.py [OUTPUT_DIR]

The files are small and committed; run this again only to change them.

small_*: a 5 x 3 grid whose samples are exact in every dtype used,
    u[j, i] = i + 0.5 j,  v[j, i] = 0.25 j - 2 i,
so the tests can state every value read.
common_field.*: one smooth 21 x 21 field on x, y in [-3, 3] (square cells),
given in every format and as .vec (17 significant digits), for the test that
the placement is the same whatever the format; masked_obstacle.npz is that
field with the disk x^2 + y^2 < 1 masked.
series_*: a series of three frames of the common field turning a little
and growing stronger each frame, stacked in one .npy (nt, ny, nx, 2) and one deflated .npz (u, v
of shape (nt, ny, nx), one mask for all frames), and each frame on its own
(series_frame_K.npz), for the tests that every way of giving a series reads
the same frames.
bad_*: files that NumPy writes but that are not a field, for the refusals.
"""
import os
import sys
import zipfile

import numpy as np

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data", "formats")
os.makedirs(out, exist_ok=True)


def path(name):
    return os.path.join(out, name)


# --- the small exact field ---------------------------------------------------
ny, nx = 3, 5
j, i = np.mgrid[0:ny, 0:nx]
small_u = i + 0.5 * j
small_v = 0.25 * j - 2.0 * i
small = np.stack([small_u, small_v], axis=-1)  # (ny, nx, 2)

np.save(path("small_f8.npy"), small.astype("<f8"))
np.save(path("small_f4_big_endian.npy"), small.astype(">f4"))
np.save(path("small_fortran.npy"), np.asfortranarray(small.astype("<f4")))
np.save(path("small_i4.npy"), (small * 4).astype("<i4"))  # integers are read too, converted
with open(path("small_version2.npy"), "wb") as f:
    np.lib.format.write_array(f, small, version=(2, 0))
with open(path("small_version3.npy"), "wb") as f:
    np.lib.format.write_array(f, small.astype("<f4"), version=(3, 0))

masked = small.copy()
masked[1, 2, :] = np.nan      # both components
masked[0, 4, 1] = np.nan      # one component masks the node too
np.save(path("small_nan.npy"), masked)

x = -1.0 + 0.5 * np.arange(nx)
y = 10.0 + 2.0 * np.arange(ny)
np.savez(path("small_stored.npz"), u=small_u, v=small_v.astype(np.float32), x=x, y=y)
np.savez_compressed(path("small_deflated.npz"), u=small_u, v=small_v, x=x, y=y)
mask = np.zeros((ny, nx), dtype=bool)
mask[2, 0] = True
np.savez_compressed(path("small_mask.npz"), u=small_u, v=small_v, mask=mask)
np.savez(path("small_named.npz"), east=small_u, north=small_v)
np.savez_compressed(path("small_fortran.npz"), u=np.asfortranarray(small_u), v=np.asfortranarray(small_v.astype(">f4")),
                    mask=np.asfortranarray(mask))
np.savez(path("small_no_coordinates.npz"), u=small_u, v=small_v)


def write_columns(name, rows, delimiter, header=None, comments=()):
    with open(path(name), "w") as f:
        for c in comments:
            f.write("# " + c + "\n")
        if header:
            f.write(delimiter.join(header) + "\n")
        for r in rows:
            f.write(delimiter.join(r) + "\n")


def cell(value):
    return "" if np.isnan(value) else repr(float(value))


nodes = [(jj, ii) for jj in range(ny) for ii in range(nx)]
rows = [[repr(float(x[ii])), repr(float(y[jj])), cell(small_u[jj, ii]), cell(small_v[jj, ii])] for jj, ii in nodes]
write_columns("small_comma.csv", rows, ",", header=["x", "y", "u", "v"], comments=["written by NumPy"])
shuffled = [rows[k] for k in np.random.default_rng(7).permutation(len(rows))]
write_columns("small_shuffled_tab.txt", shuffled, "\t")
write_columns("small_blank.dat", rows, " ", comments=["x y u v", "blank separated"])
# Columns named in another order by the header.
write_columns("small_header_order.csv", [[r[2], r[3], r[0], r[1]] for r in rows], ",",
              header=["u", "v", "x", "y"])
with_gaps = [list(r) for r in rows]
with_gaps[7][2] = ""        # empty cell: node (2, 1) masked
with_gaps[3][3] = "NaN"     # node (3, 0) masked
write_columns("small_masked.csv", with_gaps, ",", header=["x", "y", "u", "v"])

# --- the common field in every format ----------------------------------------
n = 21
cx = np.linspace(-3.0, 3.0, n)
cy = np.linspace(-3.0, 3.0, n)
X, Y = np.meshgrid(cx, cy)                   # X[j, i] = cx[i]
cu = -Y + 0.4 * np.sin(1.3 * X)
cv = X - 0.3 * np.cos(0.7 * Y) + 0.1 * X * Y
np.save(path("common_field.npy"), np.stack([cu, cv], axis=-1))
np.savez(path("common_field.npz"), u=cu, v=cv, x=cx, y=cy)
np.savez(path("masked_obstacle.npz"), u=cu, v=cv, x=cx, y=cy, mask=X**2 + Y**2 < 1.0)

# --- a series ------------------------------------------------------------------
turns = [0.0, 0.1, 0.2]
series_u = np.array([(1 + t) * (np.cos(t) * cu - np.sin(t) * cv) for t in turns])
series_v = np.array([(1 + t) * (np.sin(t) * cu + np.cos(t) * cv) for t in turns])
series_mask = X**2 + Y**2 < 1.0
np.save(path("series_stack.npy"), np.stack([series_u, series_v], axis=-1))
np.savez_compressed(path("series_stack.npz"), u=series_u, v=series_v, x=cx, y=cy, mask=series_mask)
for k in range(len(turns)):
    np.savez(path("series_frame_%d.npz" % k), u=series_u[k], v=series_v[k], x=cx, y=cy, mask=series_mask)
write_columns("common_field.csv",
              [[repr(float(cx[ii])), repr(float(cy[jj])), repr(float(cu[jj, ii])), repr(float(cv[jj, ii]))]
               for jj in range(n) for ii in range(n)], ",", header=["x", "y", "u", "v"])
with open(path("common_field.vec"), "w") as f:
    f.write("%d %d\n" % (n, n))
    for ii in range(n):            # column by column, each from the bottom row up
        for jj in range(n):
            f.write("%s %s\n" % (repr(float(cu[jj, ii])), repr(float(cv[jj, ii]))))

# --- files that are not a field -----------------------------------------------
np.save(path("bad_complex.npy"), small.astype(np.complex128))
np.save(path("bad_object.npy"), np.array([[[1, 2]]], dtype=object), allow_pickle=True)
np.save(path("bad_two_axes.npy"), small_u)
np.save(path("bad_u_v_first.npy"), np.stack([small_u, small_v]))
np.save(path("bad_three_components.npy"), np.zeros((3, 4, 3)))
np.save(path("bad_one_row.npy"), np.zeros((1, 5, 2)))
np.save(path("bad_strings.npy"), np.array([["a", "b"], ["c", "d"]]))
np.save(path("bad_structured.npy"), np.zeros((2, 2), dtype=[("u", "<f8"), ("v", "<f8")]))
np.savez(path("bad_missing_v.npz"), u=small_u, w=small_v)
np.savez(path("bad_shapes_differ.npz"), u=small_u, v=small_v[:, :4])
np.savez(path("bad_nonuniform_x.npz"), u=small_u, v=small_v, x=np.array([0.0, 1.0, 2.0, 3.5, 4.0]))
np.savez(path("bad_x_length.npz"), u=small_u, v=small_v, x=np.arange(4.0))
np.savez(path("bad_complex.npz"), u=small_u.astype(np.complex64), v=small_v)
with zipfile.ZipFile(path("bad_bzip2.npz"), "w", compression=zipfile.ZIP_BZIP2) as z:
    for key, value in (("u", small_u), ("v", small_v)):
        with z.open(key + ".npy", "w") as member:
            np.lib.format.write_array(member, value)
write_columns("bad_missing_node.csv", rows[:6] + rows[7:], ",", header=["x", "y", "u", "v"])
write_columns("bad_doubled_node.csv", rows[:9] + [rows[4]] + rows[10:], ",", header=["x", "y", "u", "v"])
nonuniform = [list(r) for r in rows]
for r in nonuniform:
    if r[0] == repr(float(x[3])):
        r[0] = "0.6"
write_columns("bad_nonuniform.csv", nonuniform, ",", header=["x", "y", "u", "v"])

# --- headers that claim more than the file holds ------------------------------
# bad_header_only.npz: a deflated u.npy of nothing but a header claiming
# 30000 x 30000 float64 (7.2 GB of data); its member holds 128 bytes.
with zipfile.ZipFile(path("bad_header_only.npz"), "w", compression=zipfile.ZIP_DEFLATED) as z:
    with z.open("u.npy", "w") as member:
        np.lib.format.write_array_header_1_0(member, {"descr": "<f8", "fortran_order": False,
                                                      "shape": (30000, 30000)})
    with z.open("v.npy", "w") as member:
        np.lib.format.write_array(member, np.zeros((3, 3)))


# bad_sparse_grid.csv: 2 m rows whose m distinct x and m distinct y span a grid
# of m by m nodes, each row (i, i) or (i, i + 1 mod m): most nodes are missing.
def sparse_rows(m):
    return [[repr(float(ii)), repr(float((ii + step) % m)), "1.0", "0.0"] for ii in range(m) for step in (0, 1)]


write_columns("bad_sparse_grid.csv", sparse_rows(50), ",", header=["x", "y", "u", "v"])
