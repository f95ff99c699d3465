#!/usr/bin/env python3
"""Time per placed sample of the even mode over the classic mode's, and the
quality report's cost over the even placement's, on the fields of
tools/quality-vs-vtk.py at d = 12, 6 and 3.

  tools/mode-speed.py BUILD_DIR [--work DIR] [--runs 5] [--fields ...]
                      [--baseline PLACE]

Each time is the best of --runs runs: a placement's is corvane-place's own
"placed N streamlines, P points in T s"; the report's is the difference
between whole runs with and without --report (so it includes starting its
threads). --baseline names another corvane-place whose even mode is timed
beside, in the same rounds, so that a change is measured under the same load.
"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
FIELDS = __import__("quality-vs-vtk").FIELDS


def run(place, field, d, mode, report=False):
    args = [place, field, "--mode", mode, "--separating-distance", d, "--stl", os.devnull]
    if report:
        args.append("--report")
    begin = time.perf_counter()
    out = subprocess.run(args, capture_output=True, text=True, check=True)
    wall = time.perf_counter() - begin
    m = re.search(r"placed \d+ streamlines, (\d+) points in ([0-9.e+-]+) s", out.stderr)
    return float(m.group(2)), int(m.group(1)), wall


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--work", default=None)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--fields", nargs="+", default=list(FIELDS))
    parser.add_argument("--baseline", default=None)
    args = parser.parse_args()
    work = args.work or os.path.join(args.build, "quality-fields")
    os.makedirs(work, exist_ok=True)
    place = os.path.join(args.build, "cli", "corvane-place")
    make_field = os.path.join(args.build, "tools", "corvane-make-field")
    runs = [("classic", place, "classic", False), ("even", place, "even", False), ("report", place, "even", True)]
    if args.baseline:
        runs.append(("baseline", args.baseline, "even", False))
    print(f"{'field':<20} {'d':>3} {'classic s':>9} {'even s':>8} {'even/classic per sample':>23} "
          f"{'report/even':>11}" + (f" {'baseline/classic':>16}" if args.baseline else ""))
    for name in args.fields:
        field = os.path.join(work, name + ".vec")
        if not os.path.exists(field):
            subprocess.run([make_field, *FIELDS[name], field], check=True, capture_output=True)
        for d in ["12", "6", "3"]:
            best = {}
            for _ in range(args.runs):
                for key, binary, mode, report in runs:
                    t, points, wall = run(binary, field, d, mode, report)
                    old = best.get(key, (t, points, wall))
                    best[key] = (min(t, old[0]), points, min(wall, old[2]))
            per_sample = {k: v[0] / v[1] for k, v in best.items()}
            report_ratio = (best["report"][2] - best["even"][2]) / best["even"][0]
            line = (f"{name:<20} {d:>3} {best['classic'][0]:9.4f} {best['even'][0]:8.4f} "
                    f"{per_sample['even'] / per_sample['classic']:23.2f} {report_ratio:11.2f}")
            if args.baseline:
                line += f" {per_sample['baseline'] / per_sample['classic']:16.2f}"
            print(line, flush=True)


if __name__ == "__main__":
    sys.exit(main())
