"""No argument from Python crashes the interpreter: hostile arrays, values
and pickles either place or raise ValueError or TypeError."""

import math

import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

import corvane
from conftest import hypothesis_examples

DTYPES = ["float16", "float32", "float64", ">f8", "longdouble", "int8", "uint16", "int64",
          "bool", "complex64", "object", "U3", "datetime64[s]"]
VALUES = st.sampled_from([0.0, -0.0, 1.0, -1.0, 1e-300, 5e-324, 1e300, -1e308, math.inf, -math.inf, math.nan, 3.5])


@st.composite
def arrays(draw, max_side=6):
    ndim = draw(st.integers(0, 3))
    shape = tuple(draw(st.integers(0, max_side)) for _ in range(ndim))
    values = np.array(draw(st.lists(VALUES, min_size=int(np.prod(shape)), max_size=int(np.prod(shape)))),
                      dtype=float).reshape(shape)
    dtype = draw(st.sampled_from(DTYPES))
    with np.errstate(all="ignore"):
        try:
            array = values.astype(dtype)
        except (ValueError, OverflowError):
            array = values
    layout = draw(st.sampled_from(["c", "f", "strided", "broadcast"]))
    if layout == "f":
        array = np.asfortranarray(array)
    elif layout == "strided" and ndim:
        array = np.repeat(array, 2, axis=0)[::2]
    elif layout == "broadcast" and ndim:
        array = np.broadcast_to(array, array.shape)
    return array


def maybe(strategy):
    return st.one_of(st.none(), strategy)


NUMBERS = st.one_of(st.floats(allow_nan=True, allow_infinity=True), st.integers(-10, 10**30),
                    st.sampled_from([True, "3", None, 2 + 1j]))


@settings(max_examples=hypothesis_examples(300), deadline=None, suppress_health_check=list(HealthCheck))
@given(u=arrays(), v=arrays(), x=maybe(arrays()), y=maybe(arrays()), mask=maybe(arrays()),
       distance=maybe(NUMBERS), ratio=NUMBERS, step=NUMBERS)
def test_hostile_arrays_and_values_never_crash(u, v, x, y, mask, distance, ratio, step):
    try:
        placement = corvane.place(u, v, x, y, mask=mask, separating_distance=distance,
                                  saturation_ratio=ratio, integration_step=step)
    except (ValueError, TypeError):
        return
    for line in placement.streamlines:
        assert line.ndim == 2 and line.shape[1] == 2 and np.isfinite(line).all()


@settings(max_examples=hypothesis_examples(100), deadline=None, suppress_health_check=list(HealthCheck))
@given(side=st.integers(2, 9), values=st.lists(VALUES, min_size=162, max_size=162),
       masked=st.lists(st.booleans(), min_size=81, max_size=81), percent=st.floats(2, 10))
def test_hostile_samples_on_good_arrays_place_or_refuse(side, values, masked, percent):
    samples = np.array(values).reshape(2, 9, 9)[:, :side, :side]
    mask = np.array(masked).reshape(9, 9)[:side, :side]
    with np.errstate(all="ignore"):
        samples = np.where(np.isinf(samples), 1.0, samples)
    try:
        placement = corvane.place(samples[0], samples[1], mask=mask, separating_percent=percent)
    except ValueError as error:
        assert "masked" in str(error) or "not available" in str(error)
        return
    x_min, x_max, y_min, y_max = placement.domain
    for line in placement.streamlines:
        assert ((line[:, 0] >= x_min) & (line[:, 0] <= x_max) & (line[:, 1] >= y_min) & (line[:, 1] <= y_max)).all()


HOSTILE_STATES = [
    {},
    {"field": None, "parameters": (12.0, 1.6, 1, 1.0, "classic"), "finished": True, "streamlines": []},
    {"field": "field", "parameters": (1e9, 1.6, 1, 1.0, "classic"), "finished": True, "streamlines": []},
    {"field": "field", "parameters": (12.0, 1.6), "finished": True, "streamlines": []},
    {"field": "field", "parameters": (12.0, 1.6, 1, 1.0, "classic"), "finished": True,
     "streamlines": [np.zeros((3, 3))]},
    {"field": "field", "parameters": (12.0, 1.6, 1, 1.0, "classic"), "finished": True,
     "streamlines": [np.full((2, 2), 1e9)]},
    {"field": "field", "parameters": (12.0, 1.6, 1, 1.0, "classic"), "finished": True,
     "streamlines": ["no"]},
    {"field": "field", "parameters": (12.0, 1.6, 9, 1.0, "classic"), "finished": False, "steps": 3},
]


@pytest.mark.parametrize("state", HOSTILE_STATES)
def test_hostile_pickled_placements_are_refused(state):
    u = np.ones((4, 4))
    field = corvane.Field(u, u)
    state = {k: (field if v == "field" else v) for k, v in state.items()}
    placement = object.__new__(corvane.Placement)
    with pytest.raises((ValueError, TypeError, KeyError, AttributeError)):
        placement.__setstate__(state)


@pytest.mark.parametrize("state", [(1e9, 1.6, 1, 1.0, "classic"), (12.0, 1.6), (12.0, None, 9, 1.0, "classic"),
                                   (12.0, 1.6, 1, 1.0, "fast"), (12.0, "x", 1, 1.0, "classic")])
def test_hostile_pickled_parameters_are_refused(state):
    parameters = corvane._corvane.Parameters.__new__(corvane._corvane.Parameters)
    with pytest.raises((ValueError, TypeError)):
        parameters.__setstate__(state)


@pytest.mark.parametrize("state", [
    {"u": np.ones((3, 3)), "v": np.ones((3, 2)), "mask": None, "frame": None, "format": None},
    {"u": np.ones((3, 3)), "v": np.ones((3, 3)), "mask": np.ones(3), "frame": None, "format": None},
    {"u": "x", "v": np.ones((3, 3)), "mask": None, "frame": None, "format": None},
    {"u": np.ones((3, 3)), "v": np.ones((3, 3)), "mask": None, "frame": (0, 0, -1, 1), "format": None},
    {"u": np.ones((3, 3)), "v": np.ones((3, 3)), "mask": None, "frame": (0, 0, 1), "format": None},
])
def test_hostile_pickled_fields_are_refused(state):
    field = object.__new__(corvane.Field)
    with pytest.raises((ValueError, TypeError)):
        field.__setstate__(state)
