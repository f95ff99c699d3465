"""Fields and placements pickle, for multiprocessing and Dask."""

import pickle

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


@pytest.mark.parametrize("steps", [0, 5])
def test_started_placement_round_trips_and_steps_on(turbulence, steps):
    started = turbulence.start(separating_percent=3)
    for _ in range(steps):
        started.next_streamline()
    again = round_trip(started)
    assert same_streamlines(again.streamlines, started.streamlines)
    assert not again.finished
    while again.next_streamline():
        pass
    assert same_streamlines(again.streamlines, turbulence.place(separating_percent=3).streamlines)
