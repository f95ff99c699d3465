"""Shared helpers: the real corvane-place, .vec files written from NumPy,
and small analytic fields."""

import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"


def place_binary():
    path = Path(os.environ.get("CORVANE_PLACE", ROOT / "build" / "cli" / "corvane-place"))
    if not path.exists():
        pytest.fail(f"corvane-place not found at {path}; set CORVANE_PLACE")
    return path


def run_place(*args):
    """corvane-place with these arguments: (exit status, standard error)."""
    run = subprocess.run([str(place_binary()), *map(str, args)], capture_output=True, text=True)
    return run.returncode, run.stderr


def cli_message(*args):
    """The one-line message corvane-place gives for these arguments, without
    its 'corvane-place: ' prefix."""
    status, err = run_place(*args)
    assert status != 0, err
    line = err.strip().splitlines()[-1]
    assert line.startswith("corvane-place: "), err
    return line[len("corvane-place: "):]


def write_vec(path, u, v):
    """A .vec file of u[j, i], v[j, i]: the counts, then the pairs column by
    column, each column from the bottom row up, every value in full."""
    ny, nx = u.shape
    pairs = (f"{u[j, i]!r} {v[j, i]!r}" for i in range(nx) for j in range(ny))
    Path(path).write_text(f"{nx} {ny}\n" + "\n".join(pairs) + "\n")


def read_vtk_streamlines(path):
    """The polylines of a VTK file written by corvane-place, as (n, 2) arrays."""
    words = Path(path).read_text().split()
    at = words.index("POINTS")
    count = int(words[at + 1])
    points = np.array(words[at + 3 : at + 3 + 3 * count], dtype=float).reshape(count, 3)[:, :2]
    at = words.index("LINES")
    cells, rest = int(words[at + 1]), words[at + 3 :]
    lines = []
    for _ in range(cells):
        n = int(rest[0])
        lines.append(points[np.array(rest[1 : 1 + n], dtype=int)])
        rest = rest[1 + n :]
    return lines


def swirl(nx, ny, seed=0):
    """A smooth field with several centres and saddles (a sum of a few
    random Fourier modes of a stream function), sampled on nx by ny nodes."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0 : 1 : ny * 1j, 0 : 1 : nx * 1j]
    u = np.zeros_like(x)
    v = np.zeros_like(x)
    for _ in range(6):
        kx, ky = rng.integers(1, 4, size=2)
        phase = rng.uniform(0, 2 * np.pi)
        amplitude = rng.uniform(0.5, 1.5)
        argument = 2 * np.pi * (kx * x + ky * y) + phase
        # The curl of psi = a sin(argument): u = dpsi/dy, v = -dpsi/dx.
        u += amplitude * 2 * np.pi * ky * np.cos(argument)
        v -= amplitude * 2 * np.pi * kx * np.cos(argument)
    return u + 0.3, v + 0.1


@pytest.fixture
def turbulence():
    import corvane

    return corvane.read(EXAMPLES / "turbulence.vec")


def same_streamlines(a, b):
    return len(a) == len(b) and all(p.shape == q.shape and np.array_equal(p, q) for p, q in zip(a, b))


# The same examples on every run, and no example database in the worktree.
# CORVANE_HYPOTHESIS_SCALE=N makes a fuzzing run of the property tests
# instead: N times their examples, drawn at random (tests/fuzz/README.md).
from hypothesis import settings  # noqa: E402

HYPOTHESIS_SCALE = int(os.environ.get("CORVANE_HYPOTHESIS_SCALE", "0"))
settings.register_profile("corvane", database=None, derandomize=True)
settings.register_profile("fuzz", database=None, derandomize=False, print_blob=True)
settings.load_profile("fuzz" if HYPOTHESIS_SCALE > 0 else "corvane")


def hypothesis_examples(count):
    """How many examples a property test draws: count, or count times
    CORVANE_HYPOTHESIS_SCALE in a fuzzing run."""
    return count * max(HYPOTHESIS_SCALE, 1)


def assert_segments_keep_their_styles(lines, widths=None):
    """A collection of segments drawn in groups (streamplot's and plot's
    colour and width arrays) draws each of its segments once, in the colour
    of its own value as Agg draws it (8 bits a channel, rounded), and, given
    the expected width of every segment, within 2 % of it."""
    from matplotlib.path import Path as MplPath

    segments = np.array(lines.get_segments()).reshape(-1, 4)
    index = {tuple(segment): k for k, segment in enumerate(segments)}
    values = lines.get_array()
    as_drawn = lambda colours: np.floor(np.asarray(colours) * 255 + 0.5)  # noqa: E731
    own_colours = as_drawn(lines.to_rgba(values, lines.get_alpha())) if values is not None else None
    lines.update_scalarmappable()
    colours, drawn_widths = as_drawn(lines.get_colors()), lines.get_linewidths()
    drawn = []
    for k, path in enumerate(lines.get_paths()):
        continues = path.codes[1:] == MplPath.LINETO
        here = [index[tuple(segment)] for segment in np.hstack((path.vertices[:-1], path.vertices[1:]))[continues]]
        drawn.extend(here)
        if own_colours is not None:
            assert (own_colours[here] == colours[k]).all(), f"path {k} draws segments of other colours"
        if widths is not None:
            np.testing.assert_allclose(widths[here], drawn_widths[k % len(drawn_widths)], rtol=0.02)
    assert sorted(drawn) == list(range(len(segments)))
