#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <pybind11/pybind11.h>

namespace corvane::python {

// Lets a call that runs without the GIL see Ctrl+C. Handed to the engine or
// a reader as its `interrupted`, it takes the GIL to run Python's signal
// handlers, at most once per `interval` (0: whenever asked); once a handler
// raises (KeyboardInterrupt), it answers true from then on and keeps the
// exception for raise_if_interrupted. Only the main thread runs handlers, so
// on any other thread it never takes the GIL. Made and destroyed with the GIL
// held, asked from the one thread that made it.
class SignalCheck {
public:
    explicit SignalCheck(std::chrono::milliseconds interval);
    SignalCheck(SignalCheck const&) = delete;
    SignalCheck& operator=(SignalCheck const&) = delete;

    // Call without the GIL.
    bool operator()();
    // A function calling this check, valid while it lives.
    std::function<bool()> function() {
        return [this] { return (*this)(); };
    }
    // With the GIL: raises the handler's exception, if one was raised.
    void raise_if_interrupted() const;

private:
    using Clock = std::chrono::steady_clock;
    bool main_thread_ = false;
    Clock::duration interval_;
    Clock::time_point next_check_;
    std::optional<pybind11::error_already_set> raised_;
};

}  // namespace corvane::python
