#!/usr/bin/python3
"""How still a series' streamlines stay from frame to frame, corvane-place's
coherent placement against frames placed on their own.

    /usr/bin/python3 tools/series-coherence.py [BUILD_DIR]

Two series of a turbulent field at 256 x 256 nodes (512 units a side):
one shifted by 1.68 units a frame, one drifting in phase by 0.04 radians a
frame, 12 frames each, at separating distances 12 and 6, in both modes.
For each pair of consecutive frames it measures, over both frames' line
samples (every unit of arc length, at least 2 separating distances inside
the border), the distance to the other frame's nearest sample, both ways,
with the earlier frame's lines moved along with the shifted field:

- `sym`: the symmetric mean of that distance, in separating distances;
- `ratio`: `sym` of the coherent series over `sym` of the same frames
  placed on their own;
- `moved`: the share of line length that moved more than 0.25 separating
  distances;
- `short` and `cov_max`: the quality report's share of short lines (median
  over frames 1 to 11) and its largest cov_max, to hold against the frames
  placed on their own.

Figures are medians over the frame pairs (and the worst pair). Needs NumPy
and SciPy (Debian's python3-numpy, python3-scipy).
"""
import os
import re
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


def resampled(lines, step=1.0):
    points = []
    for line in lines:
        if len(line) < 2:
            continue
        arc = np.concatenate([[0], np.cumsum(np.hypot(*np.diff(line, axis=0).T))])
        s = np.arange(0, arc[-1], step)
        points.append(np.column_stack([np.interp(s, arc, line[:, 0]), np.interp(s, arc, line[:, 1])]))
    return np.concatenate(points)


def inside(points, margin):
    keep = np.all((points > margin) & (points < 512 - margin), axis=1)
    return points[keep]


def distances(later, earlier, d, shift):
    """Both ways, the earlier lines moved by `shift` along x."""
    a = inside(resampled(later), 2 * d)
    b = resampled(earlier) + np.array([shift, 0.0])
    b_in = inside(b, 2 * d)
    return np.concatenate([cKDTree(b).query(a)[0], cKDTree(resampled(later)).query(b_in)[0]])


def run(args):
    """The quality report's short_frac and cov_max of frames 1 on."""
    report = subprocess.run([place, *map(str, args), "--quiet", "--report"], check=True,
                            capture_output=True, text=True).stderr
    figures = [re.findall(name + r" ([-0-9.e]+)", report) for name in ("short_frac", "cov_max")]
    return [float(f) for f in figures[0][1:]], [float(f) for f in figures[1][1:]]


with tempfile.TemporaryDirectory() as folder:
    print(f"{'field':6} {'d':>3} {'mode':8} {'coherence':9} {'sym':>6} {'ratio':>6} {'moved':>6} {'worst':>6} "
          f"{'short':>6} {'cov_max':>7}")
    for kind in ("shift", "phase"):
        u, v, x = series(kind)
        shift = 1.68 if kind == "shift" else 0.0
        stack = os.path.join(folder, kind + ".npz")
        np.savez(stack, u=u, v=v, x=x, y=x)
        for d in (12, 6):
            for mode in ("classic", "even"):
                sym = {}
                for coherence in ("none", "lines"):
                    out = os.path.join(folder, f"{kind}-{d}-{mode}-{coherence}-%02d.txt")
                    short, cov = run([stack, "--frames", "0", "--separating-distance", d, "--mode", mode,
                                      "--coherence", coherence, "--stl", out])
                    placed = [read_stl(out % k) for k in range(frames)]
                    means, moved = [], []
                    for k in range(1, frames):
                        dist = distances(placed[k], placed[k - 1], d, shift) / d
                        means.append(dist.mean())
                        moved.append(np.mean(dist > 0.25))
                    sym[coherence] = np.median(means)
                    ratio = sym[coherence] / sym["none"]
                    print(f"{kind:6} {d:3} {mode:8} {coherence:9} {sym[coherence]:6.3f} {ratio:6.2f} "
                          f"{np.median(moved):6.2f} {max(moved):6.2f} {np.median(short):6.3f} {max(cov):7.2f}")
