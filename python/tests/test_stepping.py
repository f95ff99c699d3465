"""Stepping a placement as the desktop program does, against the whole."""

import numpy as np

import corvane
from conftest import same_streamlines, swirl


def test_stepping_to_the_end_equals_the_whole_placement(turbulence):
    whole = turbulence.place(separating_percent=2)
    started = corvane.Placement.start(turbulence, separating_percent=2)
    assert len(started) == 1 and not started.finished
    assert np.array_equal(started.streamlines[0], whole.streamlines[0])
    while started.next_streamline():
        pass
    assert started.finished
    assert same_streamlines(started.streamlines, whole.streamlines)
    # Once finished, a step adds nothing.
    assert started.next_streamline() is False and len(started) == len(whole)


def test_iterating_yields_each_new_streamline_in_order():
    u, v = swirl(40, 40, seed=5)
    whole = corvane.place(u, v)
    started = corvane.Placement.start(u, v)
    new = list(started)
    assert same_streamlines(new, whole.streamlines[1:])
    assert same_streamlines(started.streamlines, whole.streamlines)
    assert list(started) == [] and list(whole) == []


def test_streamlines_read_between_steps_stay_the_same():
    u, v = swirl(32, 32, seed=2)
    started = corvane.Placement.start(u, v, separating_percent=4)
    seen = []
    for _ in range(3):
        started.next_streamline()
        seen = started.streamlines
    while started.next_streamline():
        pass
    assert same_streamlines(started.streamlines[: len(seen)], seen)
