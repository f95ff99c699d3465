#!/usr/bin/python3
"""Writes the VTK and NetCDF test fixtures with the formats' own writers.

    /usr/bin/python3 tools/write_vtk_netcdf_fixtures.py [OUTPUT_DIR]

OUTPUT_DIR defaults to tests/data/formats (beside the NumPy and column-text
fixtures of tools/write_format_fixtures.py). The files are written by VTK
(python3-vtk9: vtkStructuredPointsWriter, vtkXMLImageDataWriter) and by the
NetCDF library (python3-netcdf4), so the readers are tested against what
those tools really produce. The tests recompute the same values from the
formulas below, so keep the two in step.

Every field has the samples of the other small fixtures: nx = 5 columns by
ny = 3 rows, node (i, j) holding
    u = i + j / 2,   v = j / 4 - 2 i,
values that float32, and short packed with scale 0.25, hold exactly. Node
(3, 2) is masked (NaN, or the fill value) wherever a fixture says so.
"""
import os
import sys

import numpy as np
import vtk
from vtk.util import numpy_support
import netCDF4

NX, NY = 5, 3
MASKED = (3, 2)


def field_values():
    """u and v as (ny, nx) arrays, row 0 the lowest y."""
    j, i = np.mgrid[0:NY, 0:NX].astype(np.float64)
    return i + 0.5 * j, 0.25 * j - 2.0 * i


def vtk_vectors(name, dtype, masked, scale=1.0):
    u, v = field_values()
    w = np.full_like(u, 7.0)  # the z component, which the readers ignore
    if masked:
        u[MASKED[1], MASKED[0]] = np.nan
    flat = np.stack([u.ravel() * scale, v.ravel() * scale, w.ravel()], axis=1).astype(dtype)
    array = numpy_support.numpy_to_vtk(flat, deep=1)
    array.SetName(name)
    return array


def image(masked=True, dtype=np.float32, depth=1, extra_arrays=False, scale=1.0):
    data = vtk.vtkImageData()
    data.SetDimensions(NX, NY, depth)
    data.SetOrigin(-1.5, 2.0, 0.0)
    data.SetSpacing(0.5, 0.25, 1.0)
    if depth != 1:
        # Repeat the layer so that the array has one tuple per point.
        layer = numpy_support.vtk_to_numpy(vtk_vectors("velocity", dtype, masked))
        array = numpy_support.numpy_to_vtk(np.tile(layer, (depth, 1)), deep=1)
        array.SetName("velocity")
    else:
        array = vtk_vectors("velocity", dtype, masked, scale)
    if extra_arrays:
        pressure = numpy_support.numpy_to_vtk(np.arange(NX * NY, dtype=np.float32), deep=1)
        pressure.SetName("pressure")
        data.GetPointData().SetScalars(pressure)
    data.GetPointData().SetVectors(array)
    if extra_arrays:
        wind = vtk_vectors("wind", np.float64, False, scale=2.0)
        data.GetPointData().AddArray(wind)
    return data


def write_legacy(out, name, data, binary):
    writer = vtk.vtkStructuredPointsWriter()
    writer.SetInputData(data)
    writer.SetFileName(os.path.join(out, name))
    if binary:
        writer.SetFileTypeToBinary()
    else:
        writer.SetFileTypeToASCII()
    writer.Write()


def write_xml(out, name, data, mode, compressed=False, header64=False, block_size=None,
              encode_appended=False):
    writer = vtk.vtkXMLImageDataWriter()
    writer.SetInputData(data)
    writer.SetFileName(os.path.join(out, name))
    if header64:
        writer.SetHeaderTypeToUInt64()
    else:
        writer.SetHeaderTypeToUInt32()
    if compressed:
        writer.SetCompressorTypeToZLib()
    else:
        writer.SetCompressorTypeToNone()
    if block_size:
        writer.SetBlockSize(block_size)
    {"ascii": writer.SetDataModeToAscii, "binary": writer.SetDataModeToBinary,
     "appended": writer.SetDataModeToAppended}[mode]()
    writer.SetEncodeAppendedData(1 if encode_appended else 0)
    writer.Write()


def write_vtk(out):
    data = image()
    write_legacy(out, "vtk_ascii.vtk", data, binary=False)
    write_legacy(out, "vtk_binary.vtk", data, binary=True)
    write_legacy(out, "vtk_arrays_binary.vtk", image(extra_arrays=True), binary=True)
    write_legacy(out, "vtk_arrays_ascii.vtk", image(extra_arrays=True), binary=False)
    write_legacy(out, "vtk_int_binary.vtk", image(masked=False, dtype=np.int32, scale=4.0), binary=True)
    write_legacy(out, "vtk_3d.vtk", image(depth=2), binary=False)

    write_xml(out, "vti_ascii.vti", data, "ascii")
    write_xml(out, "vti_binary.vti", data, "binary")
    write_xml(out, "vti_binary_uint64.vti", data, "binary", header64=True)
    # Small blocks, so that the compressed fixtures have several, the last one shorter.
    write_xml(out, "vti_zlib.vti", data, "binary", compressed=True, block_size=64)
    write_xml(out, "vti_zlib_uint64.vti", data, "binary", compressed=True, header64=True, block_size=64)
    write_xml(out, "vti_appended.vti", data, "appended", header64=True)
    write_xml(out, "vti_appended_zlib.vti", data, "appended", compressed=True, block_size=64)
    write_xml(out, "vti_appended_base64.vti", data, "appended", encode_appended=True)
    write_xml(out, "vti_arrays.vti", image(extra_arrays=True), "appended")
    write_xml(out, "vti_int16.vti", image(masked=False, dtype=np.int16, scale=4.0), "binary")
    write_xml(out, "vti_3d.vti", image(depth=2), "ascii")
    write_huge_block(out)


def write_huge_block(out):
    """vti_zlib_huge_block.vti: VTK's one compressed block (its default block
    size is larger than the 180 bytes of data), the header then changed to
    claim a block size of 6 * 10^9 bytes. Only the last block's size counts
    when there is one block, so the file is as good as before."""
    import base64
    import struct
    name = os.path.join(out, "vti_zlib_huge_block.vti")
    write_xml(out, "vti_zlib_huge_block.vti", image(), "binary", compressed=True, header64=True)
    with open(name, "rb") as f:
        text = f.read()
    start = text.index(b">", text.index(b"<DataArray")) + 1
    while text[start:start + 1].isspace():
        start += 1
    blocks, block_size, last, compressed = struct.unpack("<4Q", base64.b64decode(text[start:start + 44]))
    assert blocks == 1 and block_size > last == NX * NY * 3 * 4, (blocks, block_size, last)
    lie = base64.b64encode(struct.pack("<4Q", blocks, 6 * 10**9, last, compressed))
    with open(name, "wb") as f:
        f.write(text[:start] + lie + text[start + 44:])


def add_coordinate(nc, name, values, **attributes):
    variable = nc.createVariable(name, "f8", (name,))
    variable[:] = values
    for key, value in attributes.items():
        variable.setncattr(key, value)


def write_classic(out, name="nc_classic.nc", format="NETCDF3_CLASSIC"):
    """NetCDF classic: float u, v with standard names and _FillValue, a time
    dimension whose record 1 holds the field (record 0 holds zeros). The same
    as NetCDF-4 too, for the frames' times read through the reader process."""
    u, v = field_values()
    with netCDF4.Dataset(os.path.join(out, name), "w", format=format) as nc:
        nc.createDimension("time", None)
        nc.createDimension("lat", NY)
        nc.createDimension("lon", NX)
        add_coordinate(nc, "lon", -1.5 + 0.5 * np.arange(NX), units="degrees_east")
        add_coordinate(nc, "lat", 2.0 + 0.25 * np.arange(NY), units="degrees_north")
        time = nc.createVariable("time", "f8", ("time",))
        time.units = "days since 2000-01-01"
        for name, values, standard in (("water_east", u, "eastward_sea_water_velocity"),
                                       ("water_north", v, "northward_sea_water_velocity")):
            variable = nc.createVariable(name, "f4", ("time", "lat", "lon"), fill_value=-999.0)
            variable.standard_name = standard
            record = np.ma.masked_array(values, mask=np.zeros_like(values, dtype=bool))
            record.mask[MASKED[1], MASKED[0]] = True
            variable[0] = np.zeros_like(values)
            variable[1] = record
        time[:] = [0.0, 1.0]


def write_netcdf4(out):
    """NetCDF-4, deflated: short u, v packed with scale_factor and add_offset,
    a missing_value, dimensions (time, depth, y, x) with x and y in metres."""
    u, v = field_values()
    with netCDF4.Dataset(os.path.join(out, "nc_netcdf4.nc"), "w", format="NETCDF4") as nc:
        nc.createDimension("time", 2)
        nc.createDimension("depth", 3)
        nc.createDimension("y", NY)
        nc.createDimension("x", NX)
        add_coordinate(nc, "x", -1.5 + 0.5 * np.arange(NX), units="m", axis="X")
        add_coordinate(nc, "y", 2.0 + 0.25 * np.arange(NY), units="m", axis="Y")
        for name, values in (("u", u), ("v", v)):
            variable = nc.createVariable(name, "i2", ("time", "depth", "y", "x"), zlib=True)
            variable.scale_factor = 0.25
            variable.add_offset = 1.0
            variable.missing_value = np.int16(-32767)
            # netCDF4-python packs the masked array: (value - 1) / 0.25.
            data = np.ma.masked_all((2, 3, NY, NX))
            data[:] = 0.0
            data[1, 2] = values
            data[1, 2, MASKED[1], MASKED[0]] = np.ma.masked
            variable[:] = data


def write_common_names(out):
    """64-bit offset format, uo/vo found by name, no coordinate variable on x,
    latitudes from north to south (as many atmosphere models write them), and
    a text variable."""
    u, v = field_values()
    with netCDF4.Dataset(os.path.join(out, "nc_names.nc"), "w", format="NETCDF3_64BIT_OFFSET") as nc:
        nc.createDimension("lat", NY)
        nc.createDimension("nx", NX)
        add_coordinate(nc, "lat", 2.5 - 0.25 * np.arange(NY), units="degrees_north")
        for name, values in (("uo", u), ("vo", v)):
            variable = nc.createVariable(name, "f8", ("lat", "nx"))
            variable[:] = values[::-1]
        # Text on the grid, for the refusal of a variable that is not numeric.
        nc.createVariable("flag", "S1", ("lat", "nx"))[:] = np.full((NY, NX), b"a")


def write_nonuniform(out):
    u, v = field_values()
    with netCDF4.Dataset(os.path.join(out, "nc_nonuniform.nc"), "w", format="NETCDF3_CLASSIC") as nc:
        nc.createDimension("y", NY)
        nc.createDimension("x", NX)
        add_coordinate(nc, "x", [0.0, 1.0, 2.0, 3.5, 4.0])
        add_coordinate(nc, "y", [0.0, 1.0, 2.0])
        for name, values in (("u", u), ("v", v)):
            nc.createVariable(name, "f4", ("y", "x"))[:] = values


def write_zero_scale(out):
    """A damaged packing: short u, v whose scale_factor is 0."""
    u, v = field_values()
    with netCDF4.Dataset(os.path.join(out, "nc_zero_scale.nc"), "w", format="NETCDF3_CLASSIC") as nc:
        nc.createDimension("y", NY)
        nc.createDimension("x", NX)
        for name, values in (("u", u), ("v", v)):
            variable = nc.createVariable(name, "i2", ("y", "x"))
            variable.set_auto_maskandscale(False)
            variable[:] = (4 * values).astype(np.int16)
            variable.scale_factor = 0.0
            variable.add_offset = 1.0


def write_common(out):
    """The common field of tools/write_format_fixtures.py (21 x 21 on x, y in
    [-3, 3], float64), as VTK legacy binary, VTK XML appended zlib and
    NetCDF-4 with coordinate variables, for the test that every format gives
    the same field."""
    n = 21
    cx = np.linspace(-3.0, 3.0, n)
    cy = np.linspace(-3.0, 3.0, n)
    X, Y = np.meshgrid(cx, cy)
    cu = -Y + 0.4 * np.sin(1.3 * X)
    cv = X - 0.3 * np.cos(0.7 * Y) + 0.1 * X * Y
    data = vtk.vtkImageData()
    data.SetDimensions(n, n, 1)
    data.SetOrigin(-3.0, -3.0, 0.0)
    data.SetSpacing(0.3, 0.3, 1.0)
    flat = np.stack([cu.ravel(), cv.ravel(), np.zeros(n * n)], axis=1)
    array = numpy_support.numpy_to_vtk(flat, deep=1)
    array.SetName("velocity")
    data.GetPointData().SetVectors(array)
    write_legacy(out, "common_field.vtk", data, binary=True)
    write_xml(out, "common_field.vti", data, "appended", compressed=True)
    with netCDF4.Dataset(os.path.join(out, "common_field.nc"), "w", format="NETCDF4") as nc:
        nc.createDimension("y", n)
        nc.createDimension("x", n)
        add_coordinate(nc, "x", cx)
        add_coordinate(nc, "y", cy)
        nc.createVariable("u", "f8", ("y", "x"))[:] = cu
        nc.createVariable("v", "f8", ("y", "x"))[:] = cv


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "data", "formats")
    os.makedirs(out, exist_ok=True)
    write_vtk(out)
    write_classic(out)
    write_classic(out, "nc_classic_as_netcdf4.nc", "NETCDF4")
    write_netcdf4(out)
    write_common_names(out)
    write_nonuniform(out)
    write_zero_scale(out)
    write_common(out)


if __name__ == "__main__":
    main()
