"""Stepping a placement as the desktop program does, against the whole."""

import numpy as np
import pytest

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


# Narrow channels, upright and lying down: 2001 x 41 nodes and its transpose,
# and a field 0.02 wide and 1 high in its own coordinates. Half the narrow
# side is within the smallest cavity radius, half the long side is not.
@pytest.mark.parametrize(
    "u, v, x, y",
    [
        (np.zeros((2001, 41)), np.ones((2001, 41)), None, None),
        (np.ones((41, 2001)), np.zeros((41, 2001)), None, None),
        (np.zeros((51, 3)), np.ones((51, 3)), np.linspace(0.0, 0.02, 3), np.linspace(0.0, 1.0, 51)),
    ],
    ids=["upright", "lying", "upright_in_data_units"],
)
def test_a_narrow_channel_is_placed_whole_as_stepped(u, v, x, y):
    whole = corvane.place(u, v, x, y)
    started = corvane.Placement.start(u, v, x, y)
    while started.next_streamline():
        pass
    assert len(whole) == 1
    assert same_streamlines(started.streamlines, whole.streamlines)
