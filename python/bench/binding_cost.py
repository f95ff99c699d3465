"""What the binding adds to a placement: the conversion of the NumPy arrays
into the engine's field and of the streamlines back into arrays, against the
placement itself, on examples/turbulence.vec at the default distance.

    taskset -c 2 env PYTHONPATH=build/python /usr/bin/python3 python/bench/binding_cost.py

Prints the median of each part over the runs and the binding's share of the
placement time; the target is at most 10 %.
"""

import statistics
import sys
import time
from pathlib import Path

import corvane
from corvane import _corvane

EXAMPLE = Path(__file__).resolve().parents[2] / "examples" / "turbulence.vec"
RUNS = int(sys.argv[1]) if len(sys.argv) > 1 else 200


def median_seconds(function):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    field = corvane.read(EXAMPLE)
    u, v = field.u, field.v  # float64, C order: what users pass most
    core, *_ = _corvane.field_from_arrays(u, v, None, None, None)
    parameters = _corvane.checked_parameters(core, None, None, 1.6, 1.0, 1.0, "classic")
    run = _corvane.PlacementRun(core, parameters, False)

    conversion_in = median_seconds(lambda: _corvane.field_from_arrays(u, v, None, None, None))
    conversion_out = median_seconds(lambda: run.streamlines())
    # The whole call and the engine's own share of that same call, so that
    # both see the same machine state.
    wholes, engines, shares = [], [], []
    for _ in range(RUNS):
        start = time.perf_counter()
        placement = corvane.place(u, v)
        placement.streamlines
        wholes.append(time.perf_counter() - start)
        engines.append(placement._run.placement_seconds)
        shares.append((wholes[-1] - engines[-1]) / engines[-1])
        del placement  # freeing the engine is not part of the next call
    whole, engine, share = statistics.median(wholes), statistics.median(engines), statistics.median(shares)

    points = sum(len(line) for line in run.streamlines())
    print(f"turbulence.vec 128 x 128, default distance: {run.count} streamlines, {points} points, {RUNS} runs")
    print(f"  conversion in   {conversion_in * 1e6:9.1f} us")
    print(f"  placement       {engine * 1e6:9.1f} us  (the engine's own time)")
    print(f"  conversion out  {conversion_out * 1e6:9.1f} us")
    print(f"  corvane.place() {whole * 1e6:9.1f} us  with .streamlines")
    print(f"binding cost: {(conversion_in + conversion_out) / engine:.1%} of the placement (in + out); "
          f"{share:.1%} for the whole call (parameter checks and Python objects included); target <= 10%")
    return 0 if share <= 0.10 else 1


if __name__ == "__main__":
    sys.exit(main())
