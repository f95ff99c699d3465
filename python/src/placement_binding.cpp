// The placement engine on one field, as the corvane package drives it.

#include "python/src/placement_binding.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "placement/quality_report.h"
#include "python/src/placement_run.h"
#include "python/src/placement_save.h"
#include "python/src/signal_check.h"

namespace corvane::python {

namespace py = pybind11;
using namespace py::literals;

namespace {

using SharedField = std::shared_ptr<RegularGridField>;  // never changed once made

// A call on a placement that runs without the GIL holds it in use, so that
// another thread's call on the same placement (a step that changes it, or a
// read that would see it change) is refused rather than left to race. The
// flag is only read and written with the GIL held.
class InUse {
public:
    // The check comes before the flag is set, and a constructor that throws runs no destructor, so
    // a refused call leaves alone the flag of the call that holds the placement. With the GIL held
    // throughout, no other thread can come between check and set.
    explicit InUse(PlacementRun const& run) : run_(run) {
        check_free(run);
        // in_use is mutable, so that a read such as a report can mark a const placement.
        run_.in_use = true;
    }
    // With a copy, the first of the two to go would clear the flag while the call was still
    // running.
    InUse(InUse const&) = delete;
    InUse& operator=(InUse const&) = delete;
    ~InUse() { run_.in_use = false; }

    // Enough by itself for a call that keeps the GIL from start to end, since such a call never
    // lets another thread start a step meanwhile.
    static void check_free(PlacementRun const& run) {
        if (run.in_use) throw std::runtime_error("this placement is in use by another thread");
    }

private:
    PlacementRun const& run_;
};

// Streamlines as (n, 2) float64 arrays, from number `first` on, in the
// field's own coordinates or in domain units.
py::list streamline_arrays(PlacementRun const& run, std::size_t first, bool domain_units) {
    InUse::check_free(run);
    // This refers to the engine's own vector, which a step may grow; the check above and the GIL
    // kept through the loop hold it still.
    std::vector<Streamline> const& streamlines = run.streamlines();
    py::list list;
    // With 5 streamlines, first = 3 gives numbers 3 and 4; a first at or beyond the count gives an
    // empty list.
    for (std::size_t k = first; k < streamlines.size(); ++k) {
        Streamline const& line = streamlines[k];
        py::array_t<double> array({static_cast<py::ssize_t>(line.size()), py::ssize_t{2}});
        double* out = array.mutable_data();
        RegularGridField const& field = run.field();
        for (Point2 const& p : line) {
            // Domain units are what `restored` takes back, so domain_streamlines leaves the points
            // as they are; only the data form is converted by the field.
            Point2 const q = domain_units ? p : field.domain_to_data(p);
            *out++ = q.x;
            *out++ = q.y;
        }
        list.append(std::move(array));
    }
    return list;
}

// Streamlines handed back from a pickle, checked: (n, 2) arrays of finite
// numbers inside the domain.
std::vector<Streamline> streamlines_from(py::list const& arrays, RegularGridField const& field) {
    std::vector<Streamline> streamlines;
    streamlines.reserve(arrays.size());
    for (py::handle item : arrays) {
        // Nested lists and integer arrays are converted to doubles laid out row by row. What
        // cannot be converted comes back empty, with the Python error cleared, so !array is tested
        // first.
        auto const array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(item);
        if (!array || array.ndim() != 2 || array.shape(1) != 2)
            throw py::value_error("a streamline must be an (n, 2) array of numbers");
        Streamline line(static_cast<std::size_t>(array.shape(0)));
        double const* in = array.data();
        for (Point2& p : line) {
            p = {in[0], in[1]};
            in += 2;
            // The bounds are those of the field the placement is restored on. One point outside
            // refuses the whole list, and the lines read so far are dropped.
            if (!field.is_in_domain(p)) throw py::value_error("a streamline point lies outside the domain");
        }
        streamlines.push_back(std::move(line));
    }
    return streamlines;
}

// The figures by name, and the text corvane-place --report prints.
py::tuple report_of(PlacementRun const& run) {
    QualityReport report;
    {
        // The order of the two guards matters: the flag is set while the GIL is still held, and on
        // the way out, in reverse order, the GIL is taken back before the flag is cleared.
        // Swapped, both writes to the flag would happen without it.
        InUse const in_use(run);
        py::gil_scoped_release const release;
        report = run.report();
    }
    py::dict figures("lines"_a = report.lines, "mean_len"_a = report.mean_len, "short_frac"_a = report.short_frac,
                     "sp_med"_a = report.sp_med, "sp_p5"_a = report.sp_p5, "cov_max"_a = report.cov_max,
                     "cov_p99"_a = report.cov_p99, "dir_err"_a = report.dir_err, "self_close"_a = report.self_close,
                     "density_energy"_a = report.density_energy, "loop_gap"_a = report.loop_gap);
    return py::make_tuple(figures, format_quality_report(report));
}

}  // namespace

void bind_placement_run(py::module_& m) {
    // No holder is named, so each Python object owns its PlacementRun alone through a unique_ptr;
    // the field beneath may be shared.
    py::class_<PlacementRun>(m, "PlacementRun", "The placement engine on one field.")
        .def(py::init([](SharedField field, run::PlacementParameters const& parameters, bool first_streamline_only,
                         bool through_lines, std::optional<double> max_pass_length) {
                 if (!field) throw py::value_error("a placement needs a field");
                 // Written as a negated comparison so that NaN is refused along with 0 and
                 // negatives: an ordering comparison with NaN is false, so `<= 0.0` would let it
                 // pass.
                 if (max_pass_length && !(*max_pass_length > 0.0))
                     throw py::value_error("max_pass_length must be positive");
                 // Often enough that Ctrl+C answers at once, seldom enough
                 // that the GIL is not fought over while other threads run.
                 SignalCheck interruption(std::chrono::milliseconds{20});
                 std::unique_ptr<PlacementRun> run;
                 {
                     py::gil_scoped_release const release;
                     // The constructor does the placing itself, so it has to run inside this
                     // block. interruption is declared outside, so it is still there whenever the
                     // running placement asks it.
                     run = std::make_unique<PlacementRun>(std::move(field), parameters, first_streamline_only,
                                                          interruption.function(),
                                                          LineReach{through_lines, max_pass_length});
                 }
                 // An interrupted placement is dropped: no half-made one reaches Python.
                 interruption.raise_if_interrupted();
                 return run;
             }),
             "field"_a, "parameters"_a, "first_streamline_only"_a, "through_lines"_a = false,
             "max_pass_length"_a = py::none(),
             "Runs the whole placement, or only its first streamline, without the GIL; KeyboardInterrupt when "
             "Ctrl+C stops it. through_lines: lines run through other lines and their own earlier parts; "
             "max_pass_length: the longest a line grows each way from its seed, in domain units.")
        .def_static(
            "restored",
            [](SharedField field, run::PlacementParameters const& parameters, py::list streamlines,
               std::vector<int> seed_origins) {
                if (!field) throw py::value_error("a placement needs a field");
                // The GIL stays held, as streamlines_from reads Python objects, and no placing is
                // done. Missing seed origins are filled in by the constructor.
                return std::make_unique<PlacementRun>(field, parameters, streamlines_from(streamlines, *field),
                                                      std::move(seed_origins));
            },
            "field"_a, "parameters"_a, "streamlines"_a, "seed_origins"_a = std::vector<int>{},
            "A finished placement of these domain-unit streamlines.")
        .def("next_streamline",
             [](PlacementRun& run) {
                 // The flag first, then the GIL, as in report_of. The result is a plain bool,
                 // turned into a Python one only after both guards have gone.
                 InUse const in_use(run);
                 py::gil_scoped_release const release;
                 return run.next_streamline();
             })
        .def_property_readonly("finished",
                               [](PlacementRun const& run) {
                                   // A step writes finished_ without the GIL, so even this read of
                                   // one value asks first; it raises RuntimeError rather than wait
                                   // for the step.
                                   InUse::check_free(run);
                                   return run.finished();
                               })
        .def_property_readonly("steps",
                               [](PlacementRun const& run) {
                                   InUse::check_free(run);
                                   return run.steps();
                               })
        .def_property_readonly("count",
                               [](PlacementRun const& run) {
                                   InUse::check_free(run);
                                   return run.streamlines().size();
                               })
        .def_property_readonly("seed_origins",
                               [](PlacementRun const& run) {
                                   InUse::check_free(run);
                                   // Returned by value, so Python gets a list of its own that
                                   // later steps do not change.
                                   return run.seed_origins();
                               })
        .def_property_readonly(
            "start_points",
            [](PlacementRun const& run) {
                // No check_free here: the parameters and the field are set in the constructor and
                // only read afterwards, so a running step does not change them.
                std::vector<std::pair<double, double>> points;
                for (Point2 const p : run.parameters().seeds) {
                    Point2 const q = run.field().domain_to_data(p);
                    points.emplace_back(q.x, q.y);
                }
                return points;
            },
            "The start points in the field's coordinates.")
        .def_property_readonly("field", &PlacementRun::shared_field)
        .def_property_readonly("parameters", &PlacementRun::parameters)
        .def_property_readonly(
            "reach",
            [](PlacementRun const& run) {
                LineReach const& reach = run.reach();
                // Both branches are wrapped in py::object to give the conditional operator one
                // type for a float and for None.
                py::object const length =
                    reach.max_pass_length ? py::object(py::float_(*reach.max_pass_length)) : py::object(py::none());
                return py::make_tuple(reach.through_lines, length);
            },
            "(through_lines, max_pass_length) as the placement was made with.")
        .def_property_readonly("placement_seconds",
                               [](PlacementRun const& run) {
                                   InUse::check_free(run);
                                   return run.placement_seconds();
                               })
        .def(
            "streamlines",
            [](PlacementRun const& run, std::size_t first) { return streamline_arrays(run, first, false); },
            "first"_a = 0, "The streamlines from number `first` on, in the field's coordinates.")
        .def(
            "domain_streamlines", [](PlacementRun const& run) { return streamline_arrays(run, 0, true); },
            "The streamlines in domain units.")
        .def_property_readonly("domain",
                               [](PlacementRun const& run) {
                                   InUse::check_free(run);
                                   DomainRectangle const box = run.domain_geometry().domain;
                                   Point2 const low = run.field().domain_to_data(box.min_corner);
                                   Point2 const high = run.field().domain_to_data(box.max_corner);
                                   // The corners are regrouped by axis: (0, 0) and (512, 256) come
                                   // out as (0, 512, 0, 256).
                                   return py::make_tuple(low.x, high.x, low.y, high.y);
                               })
        .def("report", &report_of, "(figures by name, the text of corvane-place --report).")
        .def(
            "save",
            [](PlacementRun const& run, std::string const& path, run::FigureOptions const& figure,
               std::string const& coordinates) {
                // Held for the whole call, as save_placement drops the GIL while it writes. If
                // that throws, the destructor still frees the placement for later calls.
                InUse const in_use(run);
                save_placement(run, path, figure, coordinates);
            },
            "path"_a, "figure"_a, "coordinates"_a = "data",
            "Writes the file `path` (bytes) as corvane-place -o would, in the style of `figure`.");
}

}  // namespace corvane::python
