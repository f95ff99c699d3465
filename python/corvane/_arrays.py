"""The arrays a field is made of, as users hand them over: NumPy masked
arrays (netCDF4 gives them by default), xarray objects with their
coordinates, and meshgrid coordinates. Each becomes the plain arrays and
mask the engine takes; plain NumPy arrays pass through untouched, so they
keep their no-copy path and their results."""

import numpy as np

# Names and CF standard names that mark a coordinate as the east-west or
# north-south one, to put xarray's dimensions in (row, column) order.
_X_NAMES = ("x", "lon", "longitude", "nav_lon", "xc")
_Y_NAMES = ("y", "lat", "latitude", "nav_lat", "yc")
# Component names tried, in order, in a Dataset given without them.
_U_STANDARD = ("eastward_", "x_")
_V_STANDARD = ("northward_", "y_")
_U_NAMES = ("u", "U", "uo", "ugos", "u10")
_V_NAMES = ("v", "V", "vo", "vgos", "v10")


def _is_xarray(value, kind):
    return type(value).__name__ == kind and type(value).__module__.startswith("xarray")


def is_dataset(value):
    return _is_xarray(value, "Dataset")


def _masked_values(array, name):
    """A masked array's data as float64 with NaN at its masked elements, or
    the array as it is; the mask of a masked array is never dropped."""
    if not np.ma.isMaskedArray(array):
        return array
    data = np.ma.getdata(array)
    if data.dtype.kind not in "fiu":
        raise TypeError(f"{name} must hold real numbers, got dtype {data.dtype}")
    values = np.array(data, dtype=np.float64)
    values[np.ma.getmaskarray(array)] = np.nan
    return values


def _coordinate(values, name):
    """A coordinate array: no masked element may stand in it."""
    if np.ma.isMaskedArray(values):
        if np.ma.is_masked(values):
            raise ValueError(f"{name} has masked values: a coordinate must be given at every node")
        return np.ma.getdata(values)
    return values


def _grid_axis(values, name, shape):
    """1-D coordinates from meshgrid ones of u's shape: every row of x the
    same, every column of y the same, as matplotlib's streamplot checks.
    Anything else passes on to the field's own checks and messages."""
    if values is None or np.ndim(values) != 2 or np.shape(values) != shape or 0 in shape:
        return values
    values = np.asarray(values)
    if name == "x":
        if not (values == values[:1, :]).all():
            raise ValueError("The rows of 'x' must be equal")
        return values[0]
    if not (values == values[:, :1]).all():
        raise ValueError("The columns of 'y' must be equal")
    return values[:, 0]


def _looks_like(coordinate, names, standard, axis):
    attrs = getattr(coordinate, "attrs", {})
    return (str(coordinate.name).lower() in names or attrs.get("standard_name") == standard
            or attrs.get("axis") == axis)


def _oriented(array):
    """A 2-D DataArray with rows along y and columns along x, each
    coordinate increasing (descending ones are flipped with the data, as
    the file readers do), and its x and y (None for a dimension without
    a coordinate)."""
    if array.ndim != 2:
        raise ValueError(f"{array.name or 'the array'} must be 2-D, got dimensions {array.dims}")
    first, second = array.dims
    if (first in array.coords and second in array.coords
            and _looks_like(array[first], _X_NAMES, "longitude", "X")
            and _looks_like(array[second], _Y_NAMES, "latitude", "Y")):
        array = array.transpose(second, first)
        first, second = second, first
    coordinates = []
    for dim in (second, first):
        values = np.asarray(array[dim].values) if dim in array.coords else None
        if values is not None and values.ndim == 1 and values.size > 1 and values[0] > values[-1]:
            array = array.isel({dim: slice(None, None, -1)})
            values = values[::-1]
        coordinates.append(values)
    # to_masked_array keeps NaN as NaN and masks it.
    return array.to_masked_array(copy=False), coordinates[0], coordinates[1]


def _from_dataarrays(u, v):
    if set(v.dims) != set(u.dims):
        raise ValueError(f"v must have the dimensions of u, {u.dims}, got {v.dims}")
    v = v.transpose(*u.dims)
    u, x, y = _oriented(u)
    v, _, _ = _oriented(v)
    return u, v, x, y


def dataset_components(dataset):
    """The u and v DataArrays of a Dataset: by CF standard name (eastward_*,
    northward_*), else by the usual names."""
    def find(prefixes, names):
        for variable in dataset.data_vars.values():
            standard = str(variable.attrs.get("standard_name", ""))
            if any(standard.startswith(p) for p in prefixes):
                return variable
        for name in names:
            if name in dataset.data_vars:
                return dataset[name]
        return None

    u, v = find(_U_STANDARD, _U_NAMES), find(_V_STANDARD, _V_NAMES)
    if u is None or v is None:
        raise ValueError("the Dataset has no variables with eastward_/northward_ standard names or named u and v: "
                         "give its components, corvane.place(ds['u_name'], ds['v_name'])")
    return u, v


def field_inputs(u, v, x, y, mask):
    """u, v, x, y and mask as Field takes them; xarray's coordinates are
    used where x and y are not given."""
    if is_dataset(u) and v is None:
        u, v = dataset_components(u)
    if _is_xarray(u, "DataArray") and _is_xarray(v, "DataArray"):
        u, v, x_own, y_own = _from_dataarrays(u, v)
        x = x_own if x is None else x
        y = y_own if y is None else y
    u = _masked_values(u, "u")
    v = _masked_values(v, "v")
    shape = np.shape(u)
    x = _grid_axis(_coordinate(x, "x"), "x", shape)
    y = _grid_axis(_coordinate(y, "y"), "y", shape)
    if np.ma.isMaskedArray(mask):
        mask = np.ma.filled(mask, True)
    return u, v, x, y, mask


def grid_values(values, field, name):
    """A colour or width array over the field's grid as float64, NaN where
    it is masked; xarray ones oriented as fields are."""
    if _is_xarray(values, "DataArray"):
        values = _oriented(values)[0]
    values = _masked_values(values, name)
    values = np.asarray(values)
    if values.dtype.kind not in "fiu":
        raise TypeError(f"{name} must hold real numbers, got dtype {values.dtype}")
    if values.shape != field.shape:
        raise ValueError(f"{name} must have the shape of u, {field.shape}, got {values.shape}")
    return np.asarray(values, dtype=np.float64)  # read only: no copy of a float64 one
