#!/usr/bin/python3
"""How still a series' streamlines stay from frame to frame, corvane-place's
coherent placement against frames placed on their own.

    /usr/bin/python3 tools/series-coherence.py [BUILD_DIR]

Two series of a turbulent field at 256 x 256 nodes (512 units a side):
one shifted by 1.68 units a frame, one drifting in phase by 0.04 radians a
frame, 12 frames each, at separating distances 12 and 6, in both modes.
For each pair of consecutive frames it measures, over the later frame's
line samples (every 0.5 units of arc length), the distance to the nearest
sample of the earlier frame:

- `rel_mean`: the mean of that distance, relative to the mean between two
  unrelated placements of one frame (one started from a random seed);
  1 is as unrelated as two random placements, 0 is lines that did not move;
- `moved`: the share of line length that moved more than 0.25 separating
  distances.

Figures are medians over the frame pairs (and the worst pair). Needs NumPy
and SciPy (Debian's python3-numpy, python3-scipy).
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.spatial import cKDTree

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build")
place = os.path.join(build, "cli", "corvane-place")
n, frames = 256, 12
rng = np.random.default_rng(7)
modes = [(rng.normal(size=2) * k, rng.uniform(0, 2 * np.pi), 1 / k**1.8)
         for k in rng.uniform(2, 14, size=48)]


def streamfunction(X, Y, shift, phase):
    psi = np.zeros_like(X)
    for (kx, ky), p, a in modes:
        psi += a * np.sin(2 * np.pi * (kx * (X - shift) + ky * Y) / 512 + p + phase)
    return psi


def series(kind):
    x = np.linspace(0, 512, n)
    X, Y = np.meshgrid(x, x)
    us, vs = [], []
    for k in range(frames):
        shift, phase = (1.68 * k, 0.0) if kind == "shift" else (0.0, 0.04 * k)
        psi = streamfunction(X, Y, shift, phase)
        gy, gx = np.gradient(psi, x, x)
        us.append(gy)
        vs.append(-gx)
    return np.array(us), np.array(vs), x


def read_stl(path):
    with open(path) as f:
        words = f.read().split()
    at, lines = 3, []
    for _ in range(int(words[2])):
        count = int(words[at])
        at += 1
        lines.append(np.array(words[at:at + 2 * count], dtype=float).reshape(count, 2))
        at += 2 * count
    return lines


def resampled(lines, step=0.5):
    points, weights = [], []
    for line in lines:
        if len(line) < 2:
            continue
        arc = np.concatenate([[0], np.cumsum(np.hypot(*np.diff(line, axis=0).T))])
        s = np.arange(0, arc[-1], step)
        points.append(np.column_stack([np.interp(s, arc, line[:, 0]), np.interp(s, arc, line[:, 1])]))
    return np.concatenate(points)


def distances(later, earlier):
    return cKDTree(resampled(earlier)).query(resampled(later))[0]


def run(args):
    subprocess.run([place, *map(str, args), "--quiet"], check=True)


with tempfile.TemporaryDirectory() as folder:
    print(f"{'field':6} {'d':>3} {'mode':8} {'coherence':9} {'rel_mean':>9} {'worst':>6} {'moved':>6} {'worst':>6}")
    for kind in ("shift", "phase"):
        u, v, x = series(kind)
        stack = os.path.join(folder, kind + ".npz")
        np.savez(stack, u=u, v=v, x=x, y=x)
        for d in (12, 6):
            for mode in ("classic", "even"):
                # The unrelated pair: frame 0 placed from the centre and from a random seed.
                np.savez(os.path.join(folder, "f0.npz"), u=u[0], v=v[0], x=x, y=x)
                run([os.path.join(folder, "f0.npz"), "--separating-distance", d, "--mode", mode,
                     "--stl", os.path.join(folder, "a.txt")])
                sx, sy = rng.uniform(50, 462, size=2)
                run([os.path.join(folder, "f0.npz"), "--separating-distance", d, "--mode", mode,
                     "--seed", f"{sx},{sy}", "--stl", os.path.join(folder, "b.txt")])
                baseline = distances(read_stl(os.path.join(folder, "b.txt")),
                                     read_stl(os.path.join(folder, "a.txt"))).mean()
                for coherence in ("none", "lines"):
                    out = os.path.join(folder, f"{kind}-{d}-{mode}-{coherence}-%02d.txt")
                    run([stack, "--frames", "0", "--separating-distance", d, "--mode", mode,
                         "--coherence", coherence, "--stl", out])
                    placed = [read_stl(out % k) for k in range(frames)]
                    rel, moved = [], []
                    for k in range(1, frames):
                        dist = distances(placed[k], placed[k - 1])
                        rel.append(dist.mean() / baseline)
                        moved.append(np.mean(dist > 0.25 * d))
                    print(f"{kind:6} {d:3} {mode:8} {coherence:9} {np.median(rel):9.2f} {max(rel):6.2f} "
                          f"{np.median(moved):6.2f} {max(moved):6.2f}")
