"""start_points and integration_direction as streamplot means them: the
lines pass through the given points, in data coordinates, and run the way
asked; then the placement fills the rest."""

import pickle

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402

import corvane  # noqa: E402
from conftest import swirl  # noqa: E402

X = np.linspace(-1.0, 2.0, 60)
Y = np.linspace(0.0, 2.0, 40)
U, V = swirl(60, 40, seed=5)
POINTS = np.array([[-0.5, 0.5], [1.2, 1.5], [0.3, 1.0]])


@pytest.fixture
def axes():
    figure, axes = plt.subplots(figsize=(4, 3), dpi=100)
    yield axes
    plt.close(figure)


def flow_at(point):
    """(u, v) at a point, bilinearly between the nodes."""
    fx = np.interp(point[0], X, np.arange(len(X)))
    fy = np.interp(point[1], Y, np.arange(len(Y)))
    i, j = min(int(fx), len(X) - 2), min(int(fy), len(Y) - 2)
    tx, ty = fx - i, fy - j
    def at(a):
        return ((1 - tx) * (1 - ty) * a[j, i] + tx * (1 - ty) * a[j, i + 1] + (1 - tx) * ty * a[j + 1, i]
                + tx * ty * a[j + 1, i + 1])
    return np.array([at(U), at(V)])


def nearest_distance(point, segments):
    """The distance from point to the nearest of the (n, 2, 2) segments."""
    a, b = segments[:, 0], segments[:, 1]
    ab = b - a
    t = np.clip(np.einsum("ij,ij->i", point - a, ab) / np.maximum(np.einsum("ij,ij->i", ab, ab), 1e-300), 0, 1)
    return float(np.min(np.hypot(*(a + t[:, None] * ab - point).T)))


def drawn_segments(collection):
    return np.concatenate([np.stack([p.vertices[:-1], p.vertices[1:]], axis=1) for p in collection.get_paths()
                           if len(p.vertices) >= 2])


def test_lines_pass_through_the_start_points_as_streamplots_do(axes):
    theirs = axes.streamplot(X, Y, U, V, start_points=POINTS)
    ours = corvane.streamplot(axes, X, Y, U, V, start_points=POINTS)
    for point in POINTS:
        assert nearest_distance(point, np.array(theirs.lines.get_segments())) < 1e-2
        assert nearest_distance(point, drawn_segments(ours.lines)) < 1e-12
    placement = ours.placement
    assert placement.seed_origins[:3] == [0, 1, 2]
    assert len(placement) > 10, "the placement fills the rest"
    for line, point in zip(placement.streamlines, POINTS):
        assert np.min(np.hypot(*(line - point).T)) < 1e-12


@pytest.mark.parametrize("direction", ["forward", "backward"])
@pytest.mark.parametrize("mode", ["classic", "even"])
def test_lines_run_one_way_from_their_start_points(direction, mode):
    placement = corvane.place(U, V, X, Y, start_points=POINTS, integration_direction=direction, mode=mode)
    assert placement.parameters["integration_direction"] == direction
    for line, point in zip(placement.streamlines, POINTS):
        # Each line runs from its end downstream, through its seed, to its end upstream.
        seed, after = (line[-1], line[-2]) if direction == "forward" else (line[0], line[1])
        np.testing.assert_allclose(seed, point, rtol=0, atol=1e-12)
        assert (np.dot(after - seed, flow_at(seed)) > 0) == (direction == "forward")


def test_a_point_too_close_to_an_earlier_line_is_skipped():
    first = corvane.place(U, V, X, Y, start_points=POINTS[:1])
    line = first.streamlines[0]
    near = line[len(line) // 2] + [0.0, 0.2 * first.parameters["separating_distance"]]
    placement = corvane.place(U, V, X, Y, start_points=[POINTS[0], near, POINTS[1]])
    assert placement.seed_origins[:2] == [0, 2]
    assert 1 not in placement.seed_origins
    np.testing.assert_allclose(placement.parameters["start_points"], [POINTS[0], near, POINTS[1]], rtol=1e-12)


def test_stepping_and_pickling_keep_the_start_points():
    whole = corvane.place(U, V, X, Y, start_points=POINTS, mode="even", integration_direction="backward")
    counts = []
    stepped = corvane.place(U, V, X, Y, start_points=POINTS, mode="even", integration_direction="backward",
                            progress=counts.append)
    assert counts
    assert stepped.seed_origins == whole.seed_origins
    for a, b in zip(stepped.streamlines, whole.streamlines):
        np.testing.assert_array_equal(a, b)
    again = pickle.loads(pickle.dumps(whole))
    assert again.seed_origins == whole.seed_origins
    assert again.parameters["integration_direction"] == "backward"
    np.testing.assert_allclose(again.parameters["start_points"], POINTS, rtol=1e-12)


@pytest.mark.parametrize("arguments, message", [
    ({"start_points": [0.0, 1.0]}, r"start_points must be an \(N, 2\) array of x, y, got shape \(2,\)"),
    ({"start_points": [[0.0, 1.0, 2.0]]}, r"start_points must be an \(N, 2\) array"),
    ({"start_points": [[0.0, 1.0], [5.0, 1.0]]}, r"start_points: seed 2 \(5, 1\) lies outside the field's domain"),
    ({"start_points": [[np.nan, 1.0]]}, r"start_points: seed 1 \(nan, 1\) must have finite coordinates"),
    ({"integration_direction": "up"}, "integration_direction must be both, forward or backward, got 'up'"),
])
def test_bad_start_points_and_directions_are_named(arguments, message):
    with pytest.raises(ValueError, match=message):
        corvane.place(U, V, X, Y, **arguments)
