#pragma once

#include <functional>
#include <string>

namespace corvane::cli {

// What the program is busy with, kept as the finished message that is
// printed should memory run out during it: once memory is exhausted, building
// a message could fail too.
class CurrentOperation {
public:
    // `doing` completes "not enough memory to ...", e.g. "read 'field.vec'".
    void set(std::string const& doing);
    std::string const& exhaustion_message() const { return message_; }

private:
    std::string message_ = "not enough memory";
};

// Runs `body` and returns its exit status; when memory runs out anywhere in
// it, reports the current operation in one line and returns `exit_status`.
// Whatever `body` staged is undone as the stack unwinds, so no output is
// created or changed.
int run_reporting_exhaustion(std::function<int(CurrentOperation&)> const& body,
                             std::function<void(std::string const&)> const& report, int exit_status);

}  // namespace corvane::cli
