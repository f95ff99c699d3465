#!/usr/bin/env python3
"""The quality figures of both placement modes beside VTK's
vtkEvenlySpacedStreamlines2D at the same separating distance, on generated
fields of several kinds, in one table; the even mode's row ends with the
targets it misses.

  tools/quality-vs-vtk.py BUILD_DIR [--work DIR] [--distances 12 6 3]
                          [--fields vortex-centred saddle ...]

BUILD_DIR holds cli/corvane-place, tools/corvane-make-field and
tools/corvane-line-report (which gives VTK's lines the same report). VTK is
Debian's python3-vtk9, run by /usr/bin/python3 as a black box; it is never
part of the build or of the tests. Its settings are those of
tools/peer-speed.py: lengths in domain units (IntegrationStepUnit 1), a step
of 1, SeparatingDistanceRatio 0.5, ClosedLoopMaximumDistance 1, RK2, the
seed at the domain centre (moved by d along x where the field vanishes
there), the image's origin shifted by an offset in [0, d) that keeps the
domain's edges a unit from a multiple of d (the filter bins points in cells
of size d without a range check) and the offset taken off its output again.
The two halves it returns for each seed are joined into one line. VTK's
figures are kept in the work directory (FIELD-vtk-D.json) and used again
while they are newer than the field and the line report.

VTK traces every closed loop twice; its length is counted once:
len1 = mean_len x (1 - self_close). The even mode misses a target when
  cov      cov_max > 1            p99   cov_p99 > 0.6
  energy   density_energy > 0.25 or not below VTK's
  len      mean_len < VTK's len1  short short_frac > max(0.02, VTK's)
  sp_p5    sp_p5 < 0.5 or < 0.9 x VTK's
  loop     loop_gap > 0.1         self  self_close > 0.005
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

FIELDS = {  # name: corvane-make-field arguments
    "vortex-centred": ["vortex", "--size", "128", "128"],
    "saddle": ["saddle", "--size", "128", "128"],
    "double-gyre": ["double-gyre", "--size", "256", "128"],
    "turbulence-s1-256": ["turbulence", "--seed", "1", "--size", "256", "256"],
    "turbulence-s2-256": ["turbulence", "--seed", "2", "--size", "256", "256"],
    "turbulence-s5-1024": ["turbulence", "--seed", "5", "--size", "1024", "1024"],
    "source-sink": ["source-sink", "--size", "128", "128"],
}

KEYS = ["lines", "mean_len", "short_frac", "sp_p5", "cov_max", "cov_p99", "density_energy", "loop_gap",
        "self_close", "dir_err"]

VTK_SCRIPT = r"""
import json, sys
import numpy as np
import vtk
from vtk.util import numpy_support
args = json.loads(sys.argv[1])
d = float(args["d"])
with open(args["field"]) as f:
    nx, ny = (int(w) for w in f.readline().split())
    uv = np.loadtxt(f).reshape(nx, ny, 2)  # the file runs column by column
spacing = 512.0 / (max(nx, ny) - 1)
width, height = (nx - 1) * spacing, (ny - 1) * spacing
def clearance(o):
    return min(abs((e + o) / d - round((e + o) / d)) * d for e in (0.0, width, height))
offset = max((k * d / 1000.0 for k in range(1000)), key=clearance)
image = vtk.vtkImageData()
image.SetDimensions(nx, ny, 1)
image.SetSpacing(spacing, spacing, 1.0)
image.SetOrigin(offset, offset, 0.0)
vectors = np.zeros((nx * ny, 3))
vectors[:, 0] = uv[:, :, 0].T.reshape(-1)  # point (i, j) at j * nx + i
vectors[:, 1] = uv[:, :, 1].T.reshape(-1)
array = numpy_support.numpy_to_vtk(vectors, deep=True)
array.SetName("velocity")
image.GetPointData().SetVectors(array)
centre = [width / 2, height / 2]
ci, cj = int(round(centre[0] / spacing)), int(round(centre[1] / spacing))
if np.hypot(*uv[min(ci, nx - 1), min(cj, ny - 1)]) < 1e-12:
    centre[0] += d
f = vtk.vtkEvenlySpacedStreamlines2D()
f.SetInputData(image)
f.SetInputArrayToProcess(0, 0, 0, 0, "velocity")
f.SetStartPosition(centre[0] + offset, centre[1] + offset, 0.0)
f.SetIntegrationStepUnit(1)
f.SetInitialIntegrationStep(1.0)
f.SetSeparatingDistance(d)
f.SetSeparatingDistanceRatio(0.5)
f.SetClosedLoopMaximumDistance(1.0)
f.SetIntegratorTypeToRungeKutta2()
f.SetComputeVorticity(False)
f.Update()
out = f.GetOutput()
seeds = out.GetCellData().GetArray("SeedIds")
points = numpy_support.vtk_to_numpy(out.GetPoints().GetData())[:, :2] - offset if out.GetNumberOfPoints() else None
halves = {}
for c in range(out.GetNumberOfCells()):
    ids = out.GetCell(c).GetPointIds()
    line = [points[ids.GetId(k)] for k in range(ids.GetNumberOfIds())]
    halves.setdefault(int(seeds.GetTuple1(c)), []).append(line)
with open(args["lines"], "w") as o:
    for parts in halves.values():
        line = parts[0][::-1] + (parts[1][1:] if len(parts) > 1 else [])
        o.write(" ".join(f"{x:.17g} {y:.17g}" for x, y in line) + "\n")
"""


def figures(text):
    values = dict(line.split() for line in text.splitlines() if len(line.split()) == 2)
    return {k: float(values.get(k, "nan")) for k in KEYS}


def corvane(place, field, d, mode):
    out = subprocess.run([place, field, "--mode", mode, "--separating-distance", str(d), "--report", "--stl",
                          os.devnull], capture_output=True, text=True, check=True)
    return figures(out.stderr)


def vtk(line_report, field, d, work):
    """VTK's figures, kept in the work directory beside the field: the
    filter is the slow part of a run and its answer depends on nothing
    this tree builds but the line report."""
    kept = f"{os.path.splitext(field)[0]}-vtk-{d}.json"
    if os.path.exists(kept) and os.path.getmtime(kept) >= max(os.path.getmtime(field), os.path.getmtime(line_report)):
        with open(kept) as f:
            return json.load(f)
    lines = f"{os.path.splitext(field)[0]}-vtk-{d}.txt"
    run = subprocess.run(["/usr/bin/python3", "-c", VTK_SCRIPT, json.dumps({"field": field, "d": d, "lines": lines})],
                         capture_output=True, text=True)
    if run.returncode != 0:
        return None
    out = subprocess.run([line_report, field, str(d), lines], capture_output=True, text=True, check=True)
    result = figures(out.stdout)
    with open(kept, "w") as f:
        json.dump(result, f)
    return result


def missed(even, peer):
    out = []
    if even["cov_max"] > 1.0: out.append("cov")
    if even["cov_p99"] > 0.6: out.append("p99")
    if even["density_energy"] > 0.25 or (peer and even["density_energy"] >= peer["density_energy"]):
        out.append("energy")
    if peer and even["mean_len"] < peer["mean_len"] * (1 - peer["self_close"]): out.append("len")
    if even["short_frac"] > max(0.02, peer["short_frac"] if peer else 0.0): out.append("short")
    if even["sp_p5"] < 0.5 or (peer and even["sp_p5"] < 0.9 * peer["sp_p5"]): out.append("sp_p5")
    if even["loop_gap"] > 0.1: out.append("loop")
    if even["self_close"] > 0.005: out.append("self")
    return " ".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--work", default=None)
    parser.add_argument("--distances", nargs="+", type=float, default=[12, 6, 3])
    parser.add_argument("--fields", nargs="+", default=list(FIELDS))
    args = parser.parse_args()
    work = args.work or os.path.join(args.build, "quality-fields")
    os.makedirs(work, exist_ok=True)
    place = os.path.join(args.build, "cli", "corvane-place")
    make_field = os.path.join(args.build, "tools", "corvane-make-field")
    line_report = os.path.join(args.build, "tools", "corvane-line-report")
    head = f"{'field':<20} {'d':>3} {'mode':<7} {'lines':>5} {'mean_len':>8} {'len1':>7} {'short':>6} {'sp_p5':>5} " \
           f"{'cov_max':>7} {'cov_p99':>7} {'energy':>6} {'loop':>5} {'self_cl':>7} {'dir_err':>8}  missed"
    print(head)
    for name in args.fields:
        field = os.path.join(work, name + ".vec")
        if not os.path.exists(field):
            subprocess.run([make_field, *FIELDS[name], field], check=True, capture_output=True)
        for d in args.distances:
            d_text = f"{d:g}"
            peer = vtk(line_report, field, d_text, work)
            rows = [("classic", corvane(place, field, d_text, "classic")),
                    ("even", corvane(place, field, d_text, "even")), ("vtk", peer)]
            for mode, f in rows:
                if f is None:
                    print(f"{name:<20} {d_text:>3} {mode:<7} (failed)")
                    continue
                len1 = f["mean_len"] * (1 - f["self_close"])
                note = missed(f, peer) if mode == "even" else ""
                print(f"{name:<20} {d_text:>3} {mode:<7} {f['lines']:5.0f} {f['mean_len']:8.1f} {len1:7.1f} "
                      f"{f['short_frac']:6.3f} {f['sp_p5']:5.2f} {f['cov_max']:7.2f} {f['cov_p99']:7.2f} "
                      f"{f['density_energy']:6.3f} {f['loop_gap']:5.2f} {f['self_close']:7.4f} {f['dir_err']:8.2e}  "
                      f"{note}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
