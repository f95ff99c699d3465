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
    return b"\n".join(line for line in data.split(b"\n") if b"/CreationDate" not in line)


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
    ("p.svg", {"axes": True, "xlabel": "x (m)", "ylabel": "y (m)", "title": "Turbulence", "color_by": "magnitude",
               "colorbar": True, "colorbar_label": "speed (m/s)", "mask_color": "none"},
     ["--axes", "--xlabel", "x (m)", "--ylabel", "y (m)", "--title", "Turbulence", "--color-by", "magnitude",
      "--colorbar", "--colorbar-label", "speed (m/s)", "--mask-color", "none"]),
    ("p.png", {"line_width_by": "magnitude", "line_width_range": (0.2, 1.5), "axes": True},
     ["--line-width-by", "magnitude", "--line-width-range", "0.2", "1.5", "--axes"]),
])
def test_figures_equal_the_clis_with_the_same_style(turbulence, tmp_path, name, style, options):
    cli_file = tmp_path / ("cli-" + name)
    status, err = run_place(EXAMPLES / "turbulence.vec", "-o", cli_file, *options, "--quiet")
    assert status == 0, err
    turbulence.place().save(tmp_path / name, **style)
    expected = cli_file.read_bytes()
    got = (tmp_path / name).read_bytes()
    if name.endswith(".pdf"):
        expected, got = without_creation_date(expected), without_creation_date(got)
    assert got == expected


@pytest.mark.parametrize("style, message", [
    ({"title": "Wake"}, "title needs axes"),
    ({"axes": True, "title": "two\nlines"}, "title must be one line of UTF-8 text"),
    ({"color_by": "temperature"}, "color_by must be magnitude, got 'temperature'"),
    ({"line_width_by": "temperature"}, "line_width_by must be magnitude, got 'temperature'"),
    ({"line_width_range": (1, 2)}, "line_width_range needs line_width_by"),
    ({"mask_color": "landish"}, "mask_color must be a CSS colour name, #rrggbb or none"),
])
def test_figure_keywords_of_axes_masks_and_widths_are_checked(turbulence, tmp_path, style, message):
    with pytest.raises(ValueError, match=message):
        turbulence.place().save(tmp_path / "p.png", **style)
    assert not (tmp_path / "p.png").exists()
