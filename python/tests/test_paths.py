"""Paths are taken as open() takes them: str, bytes or os.PathLike, any
name the system allows, and a NUL refused."""

import os
from pathlib import Path

import numpy as np
import pytest

import corvane
from conftest import swirl

U, V = swirl(12, 10)


def kinds(path):
    """The path as str, bytes and os.PathLike."""
    text = os.fsdecode(path)
    return [text, os.fsencode(text), Path(text)]


@pytest.mark.parametrize("kind", range(3))
def test_a_nul_in_a_path_is_refused_and_touches_no_file(tmp_path, kind):
    victim = tmp_path / "victim"
    victim.write_text("kept")
    placement = corvane.place(U, V)
    for call, path in ((placement.save, kinds(f"{victim}\0.svg")[kind]),
                       (corvane.read, kinds(f"{tmp_path / 'a.npz'}\0.csv")[kind])):
        with pytest.raises(ValueError, match="^embedded null byte$"):
            call(path)
    assert victim.read_text() == "kept"


def test_every_kind_of_path_reads_and_saves_the_same(tmp_path):
    placement = corvane.place(U, V)
    # A name that is not UTF-8 too, as a byte path can give it.
    for name in ("plain", b"caf\xe9"):
        folder = os.path.join(os.fsencode(tmp_path), os.fsencode(name))
        os.mkdir(folder)
        for k, path in enumerate(kinds(os.path.join(folder, b"out.svg"))):
            placement.save(path)
            saved = Path(os.fsdecode(os.path.join(folder, b"out.svg"))).read_bytes()
            if k == 0:
                first = saved
            assert saved == first
        np.save(os.fsdecode(os.path.join(folder, b"f.npy")), np.stack([U, V], axis=-1))
        for path in kinds(os.path.join(folder, b"f.npy")):
            assert np.array_equal(corvane.read(path).u, U)


def test_a_message_names_a_path_that_is_not_utf8(tmp_path):
    missing = os.path.join(os.fsencode(tmp_path), b"caf\xe9.npy")
    with pytest.raises(OSError) as raised:
        corvane.read(missing)
    assert str(raised.value) == f"cannot open '{os.fsdecode(tmp_path)}/caf\\xe9.npy': No such file or directory"


@pytest.mark.parametrize("path", [3, None, ["a.svg"]])
def test_what_is_not_a_path_raises_type_error(path):
    with pytest.raises(TypeError):
        corvane.read(path)
    with pytest.raises(TypeError):
        corvane.place(U, V).save(path)
