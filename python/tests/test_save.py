"""Placement.save writes what corvane-place writes, byte for byte."""

import pytest

from conftest import EXAMPLES, run_place


@pytest.mark.parametrize("name, taper, option", [
    ("p.stl", False, "--stl"),
    ("p.txt", False, "--stl"),
    ("p.eps", False, "--eps"),
    ("p.eps", True, "--eps-tapered"),
    ("p.svg", False, "--svg"),
    ("p.svg", True, "--svg-tapered"),
    ("p.vtk", False, "--vtk"),
])
def test_save_equals_the_cli_output(turbulence, tmp_path, name, taper, option):
    cli_file = tmp_path / ("cli-" + name)
    status, err = run_place(EXAMPLES / "turbulence.vec", option, cli_file, "--quiet")
    assert status == 0, err
    turbulence.place().save(tmp_path / name, taper=taper)
    assert (tmp_path / name).read_bytes() == cli_file.read_bytes()

