"""Fields in their own coordinates, with masks: the same placement and files
as corvane-place gives for the same arrays written by NumPy."""

import numpy as np
import pytest

import corvane
from conftest import read_vtk_streamlines, run_place, same_streamlines, swirl


@pytest.fixture
def data_field(tmp_path):
    """A 50 x 36 field on x in [-2, 5], y in [10, 15], a rectangle masked,
    as arrays and as a .npz file written by NumPy."""
    u, v = swirl(50, 36, seed=11)
    x = np.linspace(-2, 5, 50)
    y = np.linspace(10, 15, 36)
    mask = np.zeros(u.shape, bool)
    mask[12:20, 30:38] = True
    path = tmp_path / "field.npz"
    np.savez(path, u=u, v=v, x=x, y=y, mask=mask)
    return {"u": u, "v": v, "x": x, "y": y, "mask": mask, "path": path}


@pytest.mark.parametrize("options", [{}, {"separating_distance": 0.1}, {"mode": "even"}])
def test_place_in_data_coordinates_equals_the_cli(data_field, tmp_path, options):
    cli_options = [a for name, value in options.items() for a in ("--" + name.replace("_", "-"), value)]
    status, err = run_place(data_field["path"], *cli_options, "--vtk", tmp_path / "p.vtk", "--quiet")
    assert status == 0, err
    d = data_field
    placement = corvane.place(d["u"], d["v"], d["x"], d["y"], mask=d["mask"], **options)
    assert placement.domain == (-2.0, 5.0, 10.0, 15.0)
    assert same_streamlines(placement.streamlines, read_vtk_streamlines(tmp_path / "p.vtk"))
    # The same field read from the file.
    assert same_streamlines(corvane.read(d["path"]).place(**options).streamlines, placement.streamlines)


def test_read_keeps_the_arrays_frame_and_mask(data_field):
    field = corvane.read(data_field["path"])
    assert field.format == "npz"
    assert field.frame == (-2.0, 10.0, 7 / 49, 5 / 35)
    np.testing.assert_allclose(field.x, data_field["x"], rtol=0, atol=1e-12)
    np.testing.assert_allclose(field.y, data_field["y"], rtol=0, atol=1e-12)
    np.testing.assert_array_equal(field.mask, data_field["mask"])
    np.testing.assert_array_equal(field.u[~field.mask], data_field["u"][~data_field["mask"]])
    assert np.isnan(field.u[field.mask]).all()


@pytest.mark.parametrize("name, options, style", [
    ("p.svg", [], {}),
    ("p.stl", [], {}),
    ("p.png", ["--width", "300", "--color-by", "magnitude", "--arrows"], {"width": 300, "color_by": "magnitude", "arrows": True}),
    ("p.svg", ["--coordinates", "domain"], {"coordinates": "domain"}),
    ("p.eps", ["--taper"], {"taper": True}),
])
def test_save_in_data_coordinates_equals_the_cli(data_field, tmp_path, name, options, style):
    status, err = run_place(data_field["path"], "-o", tmp_path / ("cli-" + name), *options, "--quiet")
    assert status == 0, err
    corvane.read(data_field["path"]).place().save(tmp_path / name, **style)
    assert (tmp_path / name).read_bytes() == (tmp_path / ("cli-" + name)).read_bytes()


def test_a_column_text_field_reads_with_its_frame(tmp_path):
    u, v = swirl(12, 9, seed=1)
    x, y = np.meshgrid(np.linspace(0, 1.1, 12), np.linspace(3, 3.8, 9))
    rows = np.column_stack([x.ravel(), y.ravel(), u.ravel(), v.ravel()])[::-1]  # any order
    np.savetxt(tmp_path / "f.csv", rows, delimiter=",", header="x,y,u,v", comments="")
    field = corvane.read(tmp_path / "f.csv")
    assert field.format == "csv" and field.shape == (9, 12)
    np.testing.assert_allclose(field.u, u, rtol=1e-15)
    status, err = run_place(tmp_path / "f.csv", "--vtk", tmp_path / "f.vtk", "--quiet")
    assert status == 0, err
    assert same_streamlines(field.place().streamlines, read_vtk_streamlines(tmp_path / "f.vtk"))
