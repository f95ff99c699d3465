#!/usr/bin/python3
"""Writes NetCDF-4 files on which the NetCDF library itself fails: one that
crashes it and one on which it never ends.

    /usr/bin/python3 tools/write_damaged_netcdf4_fixtures.py [OUTPUT_DIR]

OUTPUT_DIR defaults to tests/data/formats. A small deflated field (40 x 30
nodes, a time dimension of 2) is written by the NetCDF library
(python3-netcdf4); then one bit at a time is flipped, from the first byte on,
and each copy is read whole by the library's own ncdump (netcdf-bin). The
first copy that kills ncdump with a segmentation fault is nc4_damaged_crash.nc,
the first on which it runs past the timeout is nc4_damaged_loop.nc.
"""
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import netCDF4

NX, NY = 40, 30
TIMEOUT = 5  # seconds; ncdump reads a healthy copy in milliseconds


def healthy_bytes(folder):
    path = os.path.join(folder, "healthy.nc")
    with netCDF4.Dataset(path, "w", format="NETCDF4") as nc:
        nc.createDimension("time", 2)
        nc.createDimension("y", NY)
        nc.createDimension("x", NX)
        for name, n in (("x", NX), ("y", NY)):
            nc.createVariable(name, "f8", (name,))[:] = np.arange(n)
        j, i = np.mgrid[0:NY, 0:NX].astype(np.float64)
        for name, values in (("u", np.sin(i / 7) + j / 30), ("v", np.cos(j / 5) - i / 40)):
            variable = nc.createVariable(name, "f4", ("time", "y", "x"), zlib=True)
            variable[0] = values
            variable[1] = -values
    with open(path, "rb") as f:
        return f.read()


def flipped(data, position):
    damaged = bytearray(data)
    damaged[position] ^= 1
    return bytes(damaged)


def outcome(folder, data, position):
    """'crash', 'loop' or None for the copy with the bit at `position` flipped."""
    path = os.path.join(folder, f"copy{position}.nc")
    with open(path, "wb") as f:
        f.write(flipped(data, position))
    try:
        run = subprocess.run(["ncdump", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             timeout=TIMEOUT)
        return "crash" if run.returncode == -11 else None
    except subprocess.TimeoutExpired:
        return "loop"
    finally:
        os.remove(path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "data", "formats")
    found = {}
    with tempfile.TemporaryDirectory() as folder, ThreadPoolExecutor(8) as pool:
        data = healthy_bytes(folder)
        for start in range(0, len(data), 64):
            positions = range(start, min(start + 64, len(data)))
            for position, kind in zip(positions, pool.map(lambda p: outcome(folder, data, p), positions)):
                if kind and kind not in found:
                    found[kind] = position
            if len(found) == 2:
                break
    for kind in ("crash", "loop"):
        if kind not in found:
            sys.exit(f"no copy found that makes ncdump {kind}")
        with open(os.path.join(out, f"nc4_damaged_{kind}.nc"), "wb") as f:
            f.write(flipped(data, found[kind]))
        print(f"nc4_damaged_{kind}.nc: bit 0 of byte {found[kind]} flipped")


if __name__ == "__main__":
    main()
