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



def without_creation_date(data):
    return b"\n".join(line for line in data.split(b"\n")
                      if b"/CreationDate" not in line and not line.startswith(b"%%CreationDate"))


@pytest.mark.parametrize("name, style, options", [
    ("p.png", {}, []),
    ("p.png", {"width": 400, "color": "navy", "line_width": 1.5, "arrows": True},
     ["--width", "400", "--color", "navy", "--line-width", "1.5", "--arrows"]),
    ("p.svg", {"color_by": "magnitude", "colormap": "magma", "colorbar": True},
     ["--color-by", "magnitude", "--colormap", "magma", "--colorbar"]),
    ("p.svg", {"taper": True}, ["--taper"]),
    ("p.eps", {"taper": True}, ["--taper"]),
    ("p.pdf", {"taper": True, "background": "magnitude", "range": (0.5, 2.5)},
     ["--taper", "--background", "magnitude", "--range", "0.5", "2.5"]),
    ("p.eps", {"color_by": "magnitude", "arrows": True}, ["--color-by", "magnitude", "--arrows"]),
])
def test_figures_equal_the_clis_with_the_same_style(turbulence, tmp_path, name, style, options):
    cli_file = tmp_path / ("cli-" + name)
    status, err = run_place(EXAMPLES / "turbulence.vec", "-o", cli_file, *options, "--quiet")
    assert status == 0, err
    turbulence.place().save(tmp_path / name, **style)
    expected = cli_file.read_bytes()
    got = (tmp_path / name).read_bytes()
    if name.endswith((".pdf", ".eps")):
        expected, got = without_creation_date(expected), without_creation_date(got)
    assert got == expected


def test_a_style_no_file_can_draw_is_refused(turbulence, tmp_path):
    with pytest.raises(ValueError, match=r"^arrows styles pictures .*/p\.vtk' is a VTK file$"):
        turbulence.place().save(tmp_path / "p.vtk", arrows=True)
    assert not (tmp_path / "p.vtk").exists()
