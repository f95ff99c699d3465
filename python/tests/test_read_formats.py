"""corvane.read on files that VTK's own writers and the NetCDF library write:
the arrays, frame and mask they hold, and the placement corvane-place gives
for the same file, which is also corvane.place's on the same arrays."""

import os
from pathlib import Path

import numpy as np
import pytest

import corvane
from conftest import read_vtk_streamlines, run_place, same_streamlines, swirl

NX, NY = 44, 30
# Spacings that binary fractions hold exactly, so that a frame given by its
# origin and spacing (VTK) and one found from coordinates (NetCDF, arrays)
# are the same to the last bit.
X = -3.0 + 0.25 * np.arange(NX)
Y = 1.0 + 0.125 * np.arange(NY)


@pytest.fixture(scope="module")
def arrays():
    u, v = swirl(NX, NY, seed=5)
    mask = np.zeros(u.shape, bool)
    mask[10:15, 20:26] = True
    u[mask] = np.nan
    v[mask] = np.nan
    return u, v, mask


def vtk_image(u, v):
    import vtk
    from vtk.util import numpy_support

    image = vtk.vtkImageData()
    image.SetDimensions(NX, NY, 1)
    image.SetOrigin(X[0], Y[0], 0.0)
    image.SetSpacing(X[1] - X[0], Y[1] - Y[0], 1.0)
    # Points run x fastest, then y: the row-major order of u[j, i].
    vectors = numpy_support.numpy_to_vtk(np.column_stack([u.ravel(), v.ravel(), np.zeros(u.size)]), deep=1)
    vectors.SetName("velocity")
    image.GetPointData().SetVectors(vectors)
    return image


def write_vti(path, u, v):
    import vtk

    writer = vtk.vtkXMLImageDataWriter()
    writer.SetFileName(str(path))
    writer.SetInputData(vtk_image(u, v))
    writer.Write()


def write_legacy_vtk(path, u, v):
    import vtk

    writer = vtk.vtkStructuredPointsWriter()
    writer.SetFileName(str(path))
    writer.SetFileTypeToBinary()
    writer.SetInputData(vtk_image(u, v))
    writer.Write()


def write_netcdf(path, u, v):
    import netCDF4

    with netCDF4.Dataset(path, "w", format="NETCDF4") as nc:
        nc.createDimension("y", NY)
        nc.createDimension("x", NX)
        for name, values, axis in (("x", X, "X"), ("y", Y, "Y")):
            coordinate = nc.createVariable(name, "f8", (name,))
            coordinate.axis = axis
            coordinate[:] = values
        for name, values in (("u", u), ("v", v)):
            variable = nc.createVariable(name, "f8", ("y", "x"), fill_value=-1e30)
            variable[:] = np.ma.masked_invalid(values)


WRITERS = {"vti": write_vti, "vtk": write_legacy_vtk, "nc": write_netcdf}


@pytest.mark.parametrize("extension", sorted(WRITERS))
def test_read_gives_the_files_field_and_the_clis_placement(arrays, tmp_path, extension):
    u, v, mask = arrays
    path = tmp_path / f"field.{extension}"
    WRITERS[extension](path, u, v)

    field = corvane.read(path)
    assert field.format == extension and field.shape == (NY, NX)
    np.testing.assert_allclose(field.x, X, rtol=0, atol=1e-12)
    np.testing.assert_allclose(field.y, Y, rtol=0, atol=1e-12)
    np.testing.assert_array_equal(field.mask, mask)
    np.testing.assert_array_equal(field.u[~mask], u[~mask])
    np.testing.assert_array_equal(field.v[~mask], v[~mask])

    status, err = run_place(path, "--vtk", tmp_path / "cli.vtk", "--quiet")
    assert status == 0, err
    placement = field.place()
    assert same_streamlines(placement.streamlines, read_vtk_streamlines(tmp_path / "cli.vtk"))
    assert same_streamlines(corvane.place(u, v, X, Y, mask=mask).streamlines, placement.streamlines)
    for line in placement.streamlines:
        inside = (line[:, 0] > X[20]) & (line[:, 0] < X[25]) & (line[:, 1] > Y[10]) & (line[:, 1] < Y[14])
        assert not inside.any()


def test_read_names_the_variables_and_the_index(arrays, tmp_path):
    u, v, _ = arrays
    import netCDF4

    path = tmp_path / "series.nc"
    with netCDF4.Dataset(path, "w") as nc:
        nc.createDimension("time", 3)
        nc.createDimension("y", NY)
        nc.createDimension("x", NX)
        for name in ("east", "north"):
            nc.createVariable(name, "f8", ("time", "y", "x"))
        for t in range(3):
            nc["east"][t] = np.nan_to_num(u) * (t + 1)
            nc["north"][t] = np.nan_to_num(v)
    field = corvane.read(path, u="east", v="north", index={"time": 2})
    np.testing.assert_array_equal(field.u, np.nan_to_num(u) * 3)
    with pytest.raises(OSError, match="series.nc"):
        corvane.read(path, u="east", v="north", index={"time": 3})


def test_read_refuses_a_header_that_claims_more_than_its_member_holds(tmp_path):
    """A deflated u.npy of nothing but a header claiming 30000 x 30000
    float64: refused as truncated in an interpreter held to 1 GB of address
    space (the sanitized module's runtime reserves more, so it runs without
    the ceiling)."""
    import subprocess
    import sys
    import zipfile

    path = tmp_path / "claims.npz"
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as z:
        with z.open("u.npy", "w") as member:
            np.lib.format.write_array_header_1_0(member, {"descr": "<f8", "fortran_order": False,
                                                          "shape": (30000, 30000)})
        with z.open("v.npy", "w") as member:
            np.lib.format.write_array(member, np.zeros((3, 3)))
    script = """if True:
        import os, resource, sys
        if "asan" not in os.environ.get("LD_PRELOAD", ""):
            resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        import corvane
        try:
            corvane.read(sys.argv[1])
        except OSError as error:
            print(error)
    """
    run = subprocess.run([sys.executable, "-c", script, str(path)], capture_output=True, text=True,
                         env={**os.environ, "OPENBLAS_NUM_THREADS": "1"})
    assert run.returncode == 0, run.stderr
    assert run.stdout == (f"{path}: the array 'u': it is truncated: the array of shape (30000, 30000) and dtype "
                          "'<f8' needs 7200000000 bytes of data, but only 0 follow the header\n")


DAMAGED = Path(__file__).resolve().parents[2] / "tests" / "data" / "formats"


# A reader program built with AddressSanitizer (the sanitized module's, run
# with the sanitizer's runtime preloaded) finds the bad access itself and
# aborts.
CRASH = ("it crashed: aborted" if "asan" in os.environ.get("LD_PRELOAD", "")
         else "it crashed: segmentation fault")


@pytest.mark.parametrize("fixture, limit, reason", [
    ("nc4_damaged_crash.nc", None, CRASH),
    ("nc4_damaged_loop.nc", "0.5", "it took longer than 0.5 s"),
])
def test_a_netcdf4_file_the_library_fails_on_raises_and_the_interpreter_lives(fixture, limit, reason,
                                                                              monkeypatch):
    # The library crashes or never ends on these files (written by
    # tools/write_damaged_netcdf4_fixtures.py); the read raises, and reading
    # goes on in the same interpreter.
    if limit:
        monkeypatch.setenv("CORVANE_NETCDF4_SECONDS", limit)
    path = DAMAGED / fixture
    with pytest.raises(OSError) as raised:
        corvane.read(path)
    assert str(raised.value) == f"cannot read '{path}': the NetCDF-4 library failed on this file ({reason})"
    assert corvane.read(DAMAGED / "common_field.nc").u.shape == (21, 21)
