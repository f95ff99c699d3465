/*
 * Polls for Python's signals from code running without the GIL, with the tests that need no GIL
 * first.
 */
#include "python/src/signal_check.h"

namespace corvane::python {

namespace py = pybind11;

SignalCheck::SignalCheck(std::chrono::milliseconds interval)
    : interval_(interval), next_check_(Clock::now() + interval_) {
    py::module_ const threading = py::module_::import("threading");
    main_thread_ = threading.attr("current_thread")().is(threading.attr("main_thread")());
}

bool SignalCheck::operator()() {
    if (raised_) return true;
    if (!main_thread_) return false;
    if (interval_ > Clock::duration::zero()) {
        Clock::time_point const now = Clock::now();
        if (now < next_check_) return false;
        // Counted from now, not from the missed deadline, so a late call brings no burst of
        // catch-up checks.
        next_check_ = now + interval_;
    }
    py::gil_scoped_acquire const gil;
    if (PyErr_CheckSignals() != 0) raised_.emplace();  // takes the pending exception
    return raised_.has_value();
}

void SignalCheck::raise_if_interrupted() const {
    // Throws a copy: raised_ stays set, and operator() goes on answering true.
    if (raised_) throw *raised_;
}

}  // namespace corvane::python
