"""Every refusal raises with the message corvane-place gives for the same
mistake, or, for what only Python can get wrong, one naming the argument."""

import re

import numpy as np
import pytest

import corvane
from conftest import EXAMPLES, ROOT, cli_message, swirl, write_vec

U, V = swirl(8, 6)


# Each mistake with the words of both doors: Python names the keyword
# argument, corvane-place the option.
@pytest.mark.parametrize("keywords, options, message, cli_text", [
    ({"separating_distance": 100}, ["--separating-distance", "100"],
     "separating_distance must be a number between 0.512 and 51.2, got '100'",
     "--separating-distance must be a number between 0.512 and 51.2, got '100'"),
    ({"separating_distance": 0.5}, ["--separating-distance", "0.5"],
     "separating_distance must be a number between 0.512 and 51.2, got '0.5'",
     "--separating-distance must be a number between 0.512 and 51.2, got '0.5'"),
    ({"separating_distance": float("nan")}, ["--separating-distance", "nan"],
     "separating_distance must be a number between 0.512 and 51.2, got 'nan'",
     "--separating-distance must be a number between 0.512 and 51.2, got 'nan'"),
    ({"separating_percent": 10.5}, ["--separating-percent", "10.5"],
     "separating_percent must be a number between 0.1 and 10, got '10.5'",
     "--separating-percent must be a number between 0.1 and 10, got '10.5'"),
    ({"saturation_ratio": 0.99}, ["--saturation-ratio", "0.99"],
     "saturation_ratio must be a number between 1 and 10, got '0.99'",
     "--saturation-ratio must be a number between 1 and 10, got '0.99'"),
    ({"sampling_step": 6}, ["--sampling-step", "6"],
     "sampling_step must be a whole number between 0 and 5, got '6'",
     "--sampling-step must be a whole number between 0 and 5, got '6'"),
    ({"sampling_step": 1.5}, ["--sampling-step", "1.5"],
     "sampling_step must be a whole number between 0 and 5, got '1.5'",
     "--sampling-step must be a whole number between 0 and 5, got '1.5'"),
    ({"integration_step": 0.05}, ["--integration-step", "0.05"],
     "integration_step must be a number between 0.1 and 10, got '0.05'",
     "--integration-step must be a number between 0.1 and 10, got '0.05'"),
    ({"separating_distance": 10, "separating_percent": 2}, ["--separating-distance", "10", "--separating-percent", "2"],
     "separating_distance and separating_percent cannot be used together",
     "--separating-distance and --separating-percent cannot be used together"),
    ({"mode": "fast"}, ["--mode", "fast"], "mode must be classic or even, got 'fast'",
     "--mode must be classic or even, got 'fast'"),
])
def test_parameters_out_of_range_raise_the_clis_message(keywords, options, message, cli_text):
    assert cli_message(EXAMPLES / "vortex.vec", *options) == cli_text
    field = corvane.read(EXAMPLES / "vortex.vec")
    with pytest.raises(ValueError) as raised:
        corvane.place(field, **keywords)
    assert str(raised.value) == message
    with pytest.raises(ValueError, match=re.escape(message)):
        corvane.Placement.start(field, **keywords)


@pytest.mark.parametrize("distance, given", [(1, "1"), (0.001, "0.001")])
def test_a_distance_in_data_units_has_its_range_in_them(tmp_path, distance, given):
    # 7 columns' spacing of 0.5 make the longer side 3.5 units: 512 domain
    # units, so the CLI's 0.1 to 10 % become 0.0035 to 0.35.
    x, y = np.arange(8) * 0.5, np.arange(6) * 0.5
    np.savez(tmp_path / "f.npz", u=U, v=V, x=x, y=y)
    range_text = "is in the field's units here and must be between 0.0035 and 0.35 (0.1 to 10 % of its longer side, " \
                 f"3.5), got '{given}'"
    assert cli_message(tmp_path / "f.npz", "--separating-distance", distance) == "--separating-distance " + range_text
    with pytest.raises(ValueError) as raised:
        corvane.place(U, V, x, y, separating_distance=distance)
    assert str(raised.value) == "separating_distance " + range_text
    assert corvane.place(U, V, x, y, separating_distance=0.35).parameters["separating_percent"] == pytest.approx(10)


@pytest.mark.parametrize("u, v", [
    (U[:1], V[:1]),
    (np.where(np.arange(48).reshape(6, 8) == 13, np.inf, U), V),
    (np.full(U.shape, np.nan), V),
])
def test_arrays_are_checked_as_the_npy_reader_checks_them(tmp_path, u, v):
    # The same samples as a .npy file and as arguments: the reader's message,
    # but for the file's name.
    path = tmp_path / "field.npy"
    np.save(path, np.stack((u, v), axis=-1))
    with pytest.raises(OSError) as read:
        corvane.read(path)
    with pytest.raises(ValueError) as placed:
        corvane.place(u, v)
    assert str(read.value) == f"{path}: {str(placed.value).removeprefix('u and v: ')}"


@pytest.mark.parametrize("arguments, message", [
    ((U[0], V[0]), "u must be a 2-D array of shape (ny, nx), got shape (8,)"),
    ((U, V[:5]), "v must have the shape of u, (6, 8), got (5, 8)"),
    ((U[:, :1], V[:, :1]), "u and v: the grid has 1 columns by 6 rows, but a field needs at least 2 columns and 2 rows"),
    ((U, V, np.arange(7)), "x must be 1-D with one value per column of u (8), got shape (7,)"),
    ((U, V, None, np.zeros((6, 1))), "y must be 1-D with one value per row of u (6), got shape (6, 1)"),
    ((U, V, np.array([0, 1, 2, np.inf, 4, 5, 6, 7])), "x[3] = inf is not a finite number"),
    ((U, V, np.arange(8.0)[::-1]), "the x coordinates do not increase: x[0] = 7, x[1] = 6"),
    ((U, V, np.arange(8.0) ** 2), "the x coordinates are not uniformly spaced: x[3] = 9 lies 12 from the uniform 21 "
                                  "(spacing 7), the largest deviation; only uniform grids can be read"),
    ((np.where(np.arange(48).reshape(6, 8) == 13, np.inf, U), np.ones(U.shape)),
     "u and v: the node at column 5, row 1 has the infinite sample (inf, 1); mark missing values with NaN"),
])
def test_bad_arrays_raise_value_error_naming_them(arguments, message):
    with pytest.raises(ValueError) as raised:
        corvane.place(*arguments)
    assert str(raised.value) == message


def test_wrong_mask_shape():
    with pytest.raises(ValueError, match=re.escape("mask must have the shape of u, (6, 8), got (8, 6)")):
        corvane.place(U, V, mask=np.zeros((8, 6), bool))


@pytest.mark.parametrize("call, message", [
    (lambda: corvane.place(U + 1j, V), "u must hold real numbers, got dtype complex128"),
    (lambda: corvane.place(U, np.full(V.shape, None)), "v must hold real numbers, got dtype object"),
    (lambda: corvane.place(U, V, mask=np.full(U.shape, 0.5)), "mask must hold booleans, got dtype float64"),
    (lambda: corvane.place(U, V, separating_distance="12"), "separating_distance must be a number, got '12'"),
    (lambda: corvane.place(U, V, sampling_step=True), "sampling_step must be a number, got True"),
    (lambda: corvane.place(U, V, mode=1), "mode must be a string, got 1"),
])
def test_what_is_not_a_number_raises_type_error(call, message):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message


@pytest.mark.parametrize("content", [None, "3 3\n1 0 1 0\n", "2 x\n"])
def test_reading_raises_os_error_with_the_clis_message(tmp_path, content):
    path = tmp_path / "field.vec"
    if content is not None:
        path.write_text(content)
    expected = cli_message(path)
    with pytest.raises(OSError) as raised:
        corvane.read(path)
    assert str(raised.value) == expected


def test_saving_where_no_file_can_be_written_raises_the_clis_message(turbulence, tmp_path):
    target = tmp_path / "missing" / "out.svg"
    expected = cli_message(EXAMPLES / "turbulence.vec", "--svg", target)
    with pytest.raises(OSError) as raised:
        turbulence.place(separating_percent=5).save(target)
    assert str(raised.value) == expected


@pytest.mark.parametrize("name, style, options, message, cli_text", [
    ("out.doc", {}, [], "'{path}': unknown file type; the known extensions are .png .pdf .svg .eps .vtk .stl .txt",
     "-o '{path}': unknown file type; the known extensions are .png .pdf .svg .eps .vtk .stl .txt"),
    ("out.png", {"width": 5}, ["--width", "5"], "width must be a whole number of pixels between 16 and 20000, got '5'",
     "--width must be a whole number of pixels between 16 and 20000, got '5'"),
    ("out.png", {"line_width": 1000}, ["--line-width", "1000"],
     "line_width must be a number between 0.01 and 100, got '1000'",
     "--line-width must be a number between 0.01 and 100, got '1000'"),
    ("out.svg", {"color": "blurple"}, ["--color", "blurple"], "color must be a CSS colour name or #rrggbb, got 'blurple'",
     "--color must be a CSS colour name or #rrggbb, got 'blurple'"),
    ("out.png", {"colormap": "jet", "color_by": "magnitude"}, ["--color-by", "magnitude", "--colormap", "jet"],
     "colormap must be one of viridis|magma|inferno|plasma|cividis|gray, got 'jet'",
     "--colormap must be one of viridis|magma|inferno|plasma|cividis|gray, got 'jet'"),
    ("out.png", {"colorbar": True}, ["--colorbar"], "colorbar needs color_by magnitude or background magnitude",
     "--colorbar needs --color-by magnitude or --background magnitude"),
    ("out.pdf", {"range": (2, 1), "color_by": "magnitude"}, ["--color-by", "magnitude", "--range", "2", "1"],
     "range needs two numbers MIN MAX with MIN below MAX, got '2' '1'",
     "--range needs two numbers MIN MAX with MIN below MAX, got '2' '1'"),
    ("out.pdf", {"arrow_spacing": 10}, ["--arrow-spacing", "10"], "arrow_spacing needs arrows",
     "--arrow-spacing needs --arrows"),
])
def test_saving_with_a_bad_name_or_style_raises_the_clis_message(turbulence, tmp_path, name, style, options, message,
                                                                 cli_text):
    path = tmp_path / name
    assert cli_message(EXAMPLES / "turbulence.vec", "-o", path, *options) == cli_text.format(path=path)
    with pytest.raises(ValueError) as raised:
        turbulence.place(separating_percent=5).save(path, **style)
    assert str(raised.value) == message.format(path=path)
    assert not path.exists()


@pytest.mark.parametrize("limit, error", [("garbage", ValueError), ("8 G", ValueError), ("10", OSError)])
def test_the_input_limit_variable_is_read_as_the_cli_reads_it(monkeypatch, limit, error):
    monkeypatch.setenv("CORVANE_MAX_INPUT_BYTES", limit)
    expected = cli_message(EXAMPLES / "turbulence.vec")
    with pytest.raises(error) as raised:
        corvane.read(EXAMPLES / "turbulence.vec")
    assert str(raised.value) == expected


FORMATS = ROOT / "tests" / "data" / "formats"


@pytest.mark.parametrize("name, options, error, message", [
    ("nc_classic.nc", {"index": {"zz": 1}}, OSError,
     "index= zz: variable water_east has no such dimension; its dimensions: time, lat, lon"),
    ("nc_netcdf4.nc", {"u": "a"}, OSError, "name both components (u= and v=), not just one"),
    ("vtk_arrays_ascii.vtk", {"u": "a", "v": "b"}, ValueError,
     "u= does not apply to '{path}', read as legacy VTK (it is for npz nc csv)"),
])
def test_reading_names_the_options_as_keywords(name, options, error, message):
    path = FORMATS / name
    with pytest.raises(error) as raised:
        corvane.read(path, **options)
    expected = message.format(path=path)
    assert str(raised.value) == (expected if error is ValueError else f"{path}: {expected}")


def test_a_missing_array_is_named_by_its_keyword(tmp_path):
    path = tmp_path / "f.npz"
    np.savez(path, u=U, w=V)
    with pytest.raises(OSError) as raised:
        corvane.read(path)
    assert str(raised.value) == f"{path}: there is no array 'v' (v= NAME names another); the arrays present: 'u', 'w'"
    with pytest.raises(ValueError) as raised:
        corvane.read(path, v="w", array="velocity")
    assert str(raised.value) == f"array= does not apply to '{path}', read as NumPy .npz (it is for vtk vti)"
