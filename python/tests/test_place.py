"""place() against the real corvane-place on the same field."""

import numpy as np
import pytest

import corvane
from conftest import EXAMPLES, read_vtk_streamlines, run_place, same_streamlines, swirl, write_vec


@pytest.mark.parametrize("nx, ny, options", [
    (48, 48, {}),
    (64, 64, {"separating_percent": 1.5, "saturation_ratio": 2.0, "sampling_step": 0, "integration_step": 0.5}),
])
def test_place_on_arrays_equals_the_cli_on_the_same_vec(tmp_path, nx, ny, options):
    u, v = swirl(nx, ny, seed=nx)
    write_vec(tmp_path / "f.vec", u, v)
    cli_options = []
    for name, value in options.items():
        cli_options += ["--" + name.replace("_", "-"), value]
    status, err = run_place(tmp_path / "f.vec", "--vtk", tmp_path / "f.vtk", "--quiet", *cli_options)
    assert status == 0, err
    expected = read_vtk_streamlines(tmp_path / "f.vtk")

    placement = corvane.place(u, v, **options)
    # The CLI's VTK file is in the 512-unit domain; the placement is in node
    # indices, which on a square grid are the domain scaled by (n - 1) / 512:
    # the same placement, point for point, once in the same frame.
    assert placement.field.frame == (0.0, 0.0, 1.0, 1.0)
    scale = placement.field._core.data_units_per_domain_unit
    assert scale == (nx - 1) / 512
    assert len(expected) > 10
    assert same_streamlines(placement.streamlines, [line * scale for line in expected])


def test_read_vec_places_as_the_cli_does(tmp_path):
    # A field that is not square, read from .vec: the same frame as the CLI's.
    u, v = swirl(40, 30, seed=3)
    write_vec(tmp_path / "f.vec", u, v)
    status, err = run_place(tmp_path / "f.vec", "--vtk", tmp_path / "f.vtk", "--quiet")
    assert status == 0, err
    field = corvane.read(tmp_path / "f.vec")
    np.testing.assert_array_equal(field.u, u)
    np.testing.assert_array_equal(field.v, v)
    assert field.frame is None and field.format == "vec"
    placement = field.place()
    assert same_streamlines(placement.streamlines, read_vtk_streamlines(tmp_path / "f.vtk"))


def test_any_dtype_and_order_gives_the_same_placement():
    u, v = swirl(32, 32)
    u32, v32 = u.astype(np.float32), v.astype(np.float32)
    reference = corvane.place(u32.astype(np.float64), v32.astype(np.float64)).streamlines
    for a, b in [(u32, v32), (np.asfortranarray(u32), v32), (u32.astype(">f4"), v32), (u32[:, ::1], v32.copy())]:
        assert same_streamlines(corvane.place(a, b).streamlines, reference)


def test_a_float64_c_order_array_is_used_without_a_copy():
    u, v = swirl(16, 16)
    field = corvane.Field(u, v)
    assert field.u is u and field.v is v
    converted = corvane.Field(u.astype(np.float32), np.asfortranarray(v))
    assert converted.u.dtype == np.float64 and converted.u.flags.c_contiguous
    assert converted.v.flags.c_contiguous and not np.shares_memory(converted.v, v)


def test_placement_describes_itself(turbulence):
    placement = turbulence.place(separating_percent=3)
    assert placement.finished
    assert placement.domain == (0.0, 512.0, 0.0, 512.0)
    assert placement.parameters == {
        "separating_distance": 15.36, "separating_percent": 3.0, "saturation_ratio": 1.6,
        "sampling_step": 1, "integration_step": 1.0, "mode": "classic", "start_points": None,
        "integration_direction": "both",
    }
    lines = placement.streamlines
    assert len(lines) == len(placement) and all(line.dtype == np.float64 and line.shape[1] == 2 for line in lines)
    with pytest.raises(ValueError):
        lines[0][0, 0] = 1.0  # read-only: the placement's own points


def test_default_distance_is_the_clis(turbulence, tmp_path):
    status, err = run_place(EXAMPLES / "turbulence.vec", "--vtk", tmp_path / "t.vtk", "--quiet")
    assert status == 0, err
    assert same_streamlines(turbulence.place().streamlines, read_vtk_streamlines(tmp_path / "t.vtk"))
    assert corvane.place(turbulence).parameters["separating_percent"] == 2.34375
