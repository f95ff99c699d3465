#!/usr/bin/env python3
"""Placement time of corvane-place beside two other evenly spaced streamline
tools, run as black boxes on the same field, separating distance and first
seed, and the ratios.

  tools/peer-speed.py [--place BIN] [--make-field BIN] [--sizes 256 1024]
                      [--distances 12 6 3] [--runs 3] [--modes classic even]

Fields are turbulence fields from corvane-make-field (square, so the domain
is 512 x 512 with the nodes 512 / (n - 1) apart). Each time is the best of
--runs runs of the placement alone: corvane's own "placed ... in T s", the
VTK filter's Update(), and the streamlines module's run() until it resolves.

The peers are optional and never part of the build or of the tests:
  VTK            Debian's python3-vtk9 (vtkEvenlySpacedStreamlines2D)
  streamlines    the npm package @anvaka/streamlines, found through
                 NODE_PATH or ./node_modules (npm install @anvaka/streamlines)
A peer that is missing is reported as such and left out of the ratios.

Settings that make the peers place what corvane places:
- VTK: step and distances in length units (IntegrationStepUnit 1), a step
  of 1, SeparatingDistanceRatio 0.5, ClosedLoopMaximumDistance 1, RK2, the
  seed at the domain centre. The filter bins points in a grid of cell size d
  without a range check, and a line's last point can lie slightly outside
  the domain: the image's origin is shifted by an offset in [0, d) that keeps
  the domain's edges about a unit away from a multiple of d (with the lower
  corner at 0 it writes out of bounds), and the offset is taken off again.
- streamlines: dSep d, dTest 0.5 d, timeStep 1 along the unit field
  direction (bilinear, as corvane's), the seed at the domain centre; Node
  gets a window.performance from perf_hooks.
"""

import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SIDE = 512.0


def read_vec(path):
    """(n_x, n_y, u, v) with u[j][i], v[j][i] for column i, row j."""
    with open(path) as f:
        words = f.read().split()
    nx, ny = int(words[0]), int(words[1])
    u = [[0.0] * nx for _ in range(ny)]
    v = [[0.0] * nx for _ in range(ny)]
    k = 2
    for i in range(nx):  # the file runs column by column
        for j in range(ny):
            u[j][i] = float(words[k])
            v[j][i] = float(words[k + 1])
            k += 2
    return nx, ny, u, v


def corvane_time(place, field, d, mode, runs):
    best = math.inf
    for _ in range(runs):
        out = subprocess.run([place, field, "--separating-distance", str(d), "--mode", mode, "--stl", os.devnull],
                             capture_output=True, text=True, check=True)
        m = re.search(r"placed (\d+) streamlines, (\d+) points in ([0-9.e+-]+) s", out.stdout + out.stderr)
        best = min(best, float(m.group(3)))
        lines = int(m.group(1))
    return best, lines


VTK_SCRIPT = r"""
import json, math, sys, time
import vtk
from vtk.util import numpy_support
import numpy as np
args = json.loads(sys.stdin.read())
nx, ny, d = args["nx"], args["ny"], args["d"]
u = np.array(args["u"]); v = np.array(args["v"])
spacing = (512.0 / (nx - 1), 512.0 / (ny - 1))
# The offset in [0, d) that keeps 0 and 512 farthest from a multiple of d.
def clearance(o):
    return min(abs((e + o) / d - round((e + o) / d)) * d for e in (0.0, 512.0))
offset = max((k * d / 1000.0 for k in range(1000)), key=clearance)
image = vtk.vtkImageData()
image.SetDimensions(nx, ny, 1)
image.SetSpacing(spacing[0], spacing[1], 1.0)
image.SetOrigin(offset, offset, 0.0)
vectors = np.zeros((nx * ny, 3))
vectors[:, 0] = u.reshape(-1)
vectors[:, 1] = v.reshape(-1)
array = numpy_support.numpy_to_vtk(vectors, deep=True)
array.SetName("velocity")
image.GetPointData().SetVectors(array)
best = math.inf
lines = 0
for _ in range(args["runs"]):
    f = vtk.vtkEvenlySpacedStreamlines2D()
    f.SetInputData(image)
    f.SetInputArrayToProcess(0, 0, 0, 0, "velocity")
    f.SetStartPosition(256.0 + offset, 256.0 + offset, 0.0)
    f.SetIntegrationStepUnit(1)
    f.SetInitialIntegrationStep(1.0)
    f.SetSeparatingDistance(d)
    f.SetSeparatingDistanceRatio(0.5)
    f.SetClosedLoopMaximumDistance(1.0)
    f.SetIntegratorTypeToRungeKutta2()
    f.SetComputeVorticity(False)
    start = time.perf_counter()
    f.Update()
    best = min(best, time.perf_counter() - start)
    seeds = f.GetOutput().GetCellData().GetArray("SeedIds")
    lines = len(set(int(seeds.GetTuple1(c)) for c in range(seeds.GetNumberOfTuples()))) if seeds else 0
print(json.dumps({"seconds": best, "lines": lines}))
"""

NODE_SCRIPT = r"""
const { performance } = require('perf_hooks');
global.window = { performance };
const streamlines = require('@anvaka/streamlines');
const args = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const { nx, ny, d, u, v } = args;
const w = 512, h = 512;
function directionAt(x, y) {
  const gx = x / w * (nx - 1), gy = y / h * (ny - 1);
  let i = Math.floor(gx), j = Math.floor(gy);
  if (i >= nx - 1) i = nx - 2;
  if (j >= ny - 1) j = ny - 2;
  if (i < 0 || j < 0 || gx > nx - 1 || gy > ny - 1) return null;
  const tx = gx - i, ty = gy - j;
  const blend = (a) => {
    const b = a[j][i] + tx * (a[j][i + 1] - a[j][i]);
    const t = a[j + 1][i] + tx * (a[j + 1][i + 1] - a[j + 1][i]);
    return b + ty * (t - b);
  };
  const vx = blend(u), vy = blend(v);
  const k = Math.sqrt(vx * vx + vy * vy);
  if (!(k > 0)) return null;
  return { x: vx / k, y: vy / k };
}
async function once() {
  let lines = 0;
  const start = performance.now();
  await streamlines({
    vectorField: (p) => directionAt(p.x, p.y),
    boundingBox: { left: 0, top: 0, width: w, height: h },
    seed: { x: w / 2, y: h / 2 },
    dSep: d,
    dTest: 0.5 * d,
    timeStep: 1,
    onStreamlineAdded: () => { ++lines; },
  }).run();
  return { seconds: (performance.now() - start) / 1000, lines };
}
(async () => {
  let best = { seconds: Infinity, lines: 0 };
  for (let r = 0; r < args.runs; ++r) {
    const t = await once();
    if (t.seconds < best.seconds) best = t;
  }
  console.log(JSON.stringify(best));
})();
"""


def run_peer(command, payload, timeout):
    try:
        out = subprocess.run(command, input=json.dumps(payload), capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "timed out"
    if out.returncode != 0:
        return None, (out.stderr.strip().splitlines() or [f"exit status {out.returncode}"])[-1]
    return json.loads(out.stdout.strip().splitlines()[-1]), None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--place", default=os.path.join(HERE, "..", "build", "cli", "corvane-place"))
    parser.add_argument("--make-field", default=os.path.join(HERE, "..", "build", "tools", "corvane-make-field"))
    parser.add_argument("--sizes", type=int, nargs="+", default=[256, 1024])
    parser.add_argument("--distances", type=float, nargs="+", default=[12, 6, 3])
    parser.add_argument("--modes", nargs="+", default=["classic"], choices=["classic", "even"])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--python", default="/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable,
                        help="the interpreter that has Debian's vtk module")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="peer-speed-")
    try:
        with open(os.path.join(work, "vtk_peer.py"), "w") as f:
            f.write(VTK_SCRIPT)
        with open(os.path.join(work, "streamlines_peer.js"), "w") as f:
            f.write(NODE_SCRIPT)
        node_env = dict(os.environ)
        node_env["NODE_PATH"] = os.pathsep.join(
            p for p in [os.environ.get("NODE_PATH", ""), os.path.join(os.getcwd(), "node_modules")] if p)
        os.environ.update(node_env)
        node = shutil.which("node")

        print(f"{'field':>14} {'d':>5} {'mode':>8} {'corvane s':>10} {'VTK s':>9} {'ratio':>7} "
              f"{'streamlines s':>14} {'ratio':>7}")
        for n in args.sizes:
            field = os.path.join(work, f"turbulence{n}.vec")
            subprocess.run([args.make_field, "turbulence", "--size", str(n), str(n), field], check=True,
                           capture_output=True)
            nx, ny, u, v = read_vec(field)
            for d in args.distances:
                payload = {"nx": nx, "ny": ny, "d": d, "u": u, "v": v, "runs": args.runs}
                vtk, vtk_error = run_peer([args.python, os.path.join(work, "vtk_peer.py")], payload, args.timeout)
                js, js_error = (None, "node not found") if node is None else run_peer(
                    [node, os.path.join(work, "streamlines_peer.js")], payload, args.timeout)
                for mode in args.modes:
                    ours, _ = corvane_time(args.place, field, d, mode, args.runs)

                    def cell(peer, error):
                        if peer is None:
                            return f"{'-':>9} {'-':>7}" if error is None else f"{error[:17]:>17}"
                        return f"{peer['seconds']:9.4f} {peer['seconds'] / ours:7.1f}"

                    print(f"{'turbulence ' + str(n):>14} {d:5g} {mode:>8} {ours:10.4f} {cell(vtk, vtk_error)} "
                          f"{cell(js, js_error):>22}", flush=True)
                for name, error in (("VTK", vtk_error), ("streamlines", js_error)):
                    if error:
                        print(f"  {name}: {error}", file=sys.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
