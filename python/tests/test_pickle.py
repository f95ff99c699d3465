"""Fields and placements pickle, for multiprocessing and Dask."""

import pickle
import subprocess
import sys

import numpy as np
import pytest

import corvane
from conftest import same_streamlines, swirl


def round_trip(thing):
    return pickle.loads(pickle.dumps(thing))


def test_field_round_trips(turbulence):
    u, v = swirl(24, 20)
    for field in (corvane.Field(u, v), turbulence):
        again = round_trip(field)
        for name in ("u", "v", "x", "y", "mask"):
            np.testing.assert_array_equal(getattr(again, name), getattr(field, name))
        assert again.frame == field.frame and again.format == field.format
        assert same_streamlines(again.place().streamlines, field.place().streamlines)


def test_finished_placement_round_trips_with_its_streamlines(turbulence, tmp_path):
    placement = turbulence.place()
    again = round_trip(placement)
    assert again.finished and not again.next_streamline()
    assert same_streamlines(again.streamlines, placement.streamlines)
    assert again.domain == placement.domain and again.parameters == placement.parameters
    placement.save(tmp_path / "a.svg")
    again.save(tmp_path / "b.svg")
    assert (tmp_path / "a.svg").read_bytes() == (tmp_path / "b.svg").read_bytes()


# The lines' reach (streamplot's unbroken lines and length cap) is kept too.
@pytest.mark.parametrize("steps, reach", [(0, {}), (5, {}), (5, {"through_lines": True, "max_pass_length": 300.0})])
def test_started_placement_round_trips_and_steps_on(turbulence, steps, reach):
    started = turbulence.start(separating_percent=3, **reach)
    for _ in range(steps):
        started.next_streamline()
    again = round_trip(started)
    assert same_streamlines(again.streamlines, started.streamlines)
    assert not again.finished
    while again.next_streamline():
        pass
    assert same_streamlines(again.streamlines, turbulence.place(separating_percent=3, **reach).streamlines)
    if reach:
        assert not same_streamlines(again.streamlines, turbulence.place(separating_percent=3).streamlines)


def test_unpickling_replays_no_step_past_the_end(turbulence):
    # A claim of 10^12 steps would take hours of steps that change nothing;
    # a fresh interpreter with a deadline shows that replaying stops at the end.
    state = turbulence.start(separating_percent=5).__getstate__()
    state["steps"] = 10**12
    code = ("import pickle, sys, corvane; p = corvane.Placement.__new__(corvane.Placement); "
            "p.__setstate__(pickle.loads(sys.stdin.buffer.read())); print(len(p), p.finished)")
    run = subprocess.run([sys.executable, "-c", code], input=pickle.dumps(state), capture_output=True, timeout=60)
    assert run.stdout.decode() == f"{len(turbulence.place(separating_percent=5))} True\n", run.stderr


def test_placements_of_one_field_pickled_together_share_it(turbulence):
    a, b = round_trip([turbulence.place(), turbulence.start()])
    assert a.field is b.field
    assert same_streamlines(a.streamlines, turbulence.place().streamlines)
