"""A batch on Dask's distributed scheduler: one placement per frame of a time
series (the double gyre over one period), each saved as SVG.

    PYTHONPATH=build/python /usr/bin/python3 python/examples/dask_batch.py out/frames

A LocalCluster runs the batch on this machine's cores; to spread it over
several machines start `dask scheduler` on one and `dask worker HOST:8786` on
each (with corvane installed there), and pass the scheduler's address to
Client instead. Fields go to the workers and placements come back pickled.
"""

import sys
from pathlib import Path

import numpy as np
from dask.distributed import Client, LocalCluster

import corvane


def double_gyre(t, nx=201, ny=101, amplitude=0.1, epsilon=0.25, omega=2 * np.pi / 10):
    x = np.linspace(0, 2, nx)
    y = np.linspace(0, 1, ny)
    X, Y = np.meshgrid(x, y)
    a = epsilon * np.sin(omega * t)
    b = 1 - 2 * a
    f = a * X**2 + b * X
    dfdx = 2 * a * X + b
    u = -np.pi * amplitude * np.sin(np.pi * f) * np.cos(np.pi * Y)
    v = np.pi * amplitude * np.cos(np.pi * f) * np.sin(np.pi * Y) * dfdx
    return corvane.Field(u, v, x, y)


def place_and_save(field, path):
    placement = field.place(separating_percent=1.5)
    placement.save(path)
    return path, len(placement)


def main(out):
    out.mkdir(parents=True, exist_ok=True)
    times = np.linspace(0, 10, 40, endpoint=False)
    with LocalCluster(n_workers=4, threads_per_worker=1, dashboard_address=None) as cluster, Client(cluster) as client:
        fields = client.map(double_gyre, times)
        saved = client.map(place_and_save, fields, [out / f"frame{k:03d}.svg" for k in range(len(times))])
        for path, count in client.gather(saved):
            print(f"{path}: {count} streamlines")


if __name__ == "__main__":
    main(Path(sys.argv[1] if len(sys.argv) > 1 else "frames"))
