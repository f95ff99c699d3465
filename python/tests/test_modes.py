"""The even mode and the quality report, as corvane-place gives them."""

import pytest

import corvane
from conftest import EXAMPLES, read_vtk_streamlines, run_place, same_streamlines


@pytest.mark.parametrize("mode, options", [("even", []), ("even", ["--separating-percent", "3"]),
                                           ("classic", ["--saturation-ratio", "1.2"])])
def test_modes_place_as_the_cli_does(turbulence, tmp_path, mode, options):
    status, err = run_place(EXAMPLES / "turbulence.vec", "--mode", mode, *options, "--vtk", tmp_path / "t.vtk",
                            "--quiet")
    assert status == 0, err
    keywords = {options[0][2:].replace("-", "_"): float(options[1])} if options else {}
    placement = turbulence.place(mode=mode, **keywords)
    assert placement.parameters["mode"] == mode
    assert same_streamlines(placement.streamlines, read_vtk_streamlines(tmp_path / "t.vtk"))


def test_each_mode_has_its_own_default_ratio(turbulence):
    assert turbulence.place().parameters["saturation_ratio"] == 1.6
    assert turbulence.place(mode="even").parameters["saturation_ratio"] == 1.0


def test_stepping_in_even_mode_equals_the_whole_placement(turbulence):
    whole = turbulence.place(mode="even", separating_percent=3)
    started = corvane.Placement.start(turbulence, mode="even", separating_percent=3)
    list(started)
    assert started.finished and same_streamlines(started.streamlines, whole.streamlines)


@pytest.mark.parametrize("mode", ["classic", "even"])
def test_report_is_the_clis(turbulence, tmp_path, mode):
    status, err = run_place(EXAMPLES / "turbulence.vec", "--mode", mode, "--report", "--quiet", "-o", tmp_path / "t.stl")
    assert status == 0, err
    report = turbulence.place(mode=mode).report()
    assert str(report) == err
    figures = report.as_dict()
    assert list(figures) == ["lines", "mean_len", "short_frac", "sp_med", "sp_p5", "cov_max", "cov_p99",
                             "dir_err", "self_close", "density_energy", "loop_gap"]
    assert f"lines {report.lines}" in err and 0 < report.cov_max


def test_a_started_placement_reports_what_it_has(turbulence):
    started = turbulence.start()
    assert started.report().lines == 1
