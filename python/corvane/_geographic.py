"""Placements on longitude and latitude spaced evenly on the ground: placed
on the field's sinusoidal view, x = (lon - lon0) cos(lat), y = lat, where a
degree measures the same both ways, and mapped back (the engine's
geographic/sinusoidal_view)."""

from . import _corvane


def check_coordinates(u, x, y):
    """geographic=True on plain arrays needs their longitudes and latitudes:
    node indices are no degrees."""
    from ._arrays import is_dataset
    from ._field import Field

    plain = not isinstance(u, Field) and not is_dataset(u) and not type(u).__module__.startswith("xarray")
    if plain and (x is None or y is None):
        raise ValueError("geographic=True takes x and y: the longitudes and latitudes of the nodes in degrees")


def geographic_placement(field, parameters, progress):
    """The finished placement of a lon/lat `Field`, its streamlines on the
    field's own grid in longitude and latitude; the separating distance is
    in degrees of latitude."""
    from ._field import Field
    from ._placement import Placement
    from ._progress import placed_with_progress

    # Start points are points of the lon/lat grid, not of its view.
    if parameters.get("start_points") is not None:
        raise ValueError("geographic=True places on the field's sinusoidal view and takes no start_points")
    view_core, central = _corvane.sinusoidal_view(field._core)
    placed = placed_with_progress(Field._from_core(view_core, None), parameters, progress)
    lines = _corvane.lon_lat_streamlines(field._core, view_core, central, placed._run.domain_streamlines())
    used = placed._run.parameters
    # The same lengths in the lon/lat field's terms: its data units are the
    # view's (degrees), its domain units its own.
    kept = _corvane.Parameters(field._core,
                               separating_distance=used.separating_distance * view_core.data_units_per_domain_unit,
                               saturation_ratio=used.saturation_ratio, sampling_step=used.sampling_step,
                               integration_step=used.integration_step, mode=used.mode,
                               integration_direction=used.integration_direction)
    return Placement._adopt(field, _corvane.PlacementRun.restored(field._core, kept, lines))
