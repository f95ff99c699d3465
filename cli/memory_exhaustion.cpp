#include "cli/memory_exhaustion.h"

#include <new>
#include <stdexcept>

namespace corvane::cli {

void CurrentOperation::set(std::string const& doing) { message_ = "not enough memory to " + doing; }

int run_reporting_exhaustion(std::function<int(CurrentOperation&)> const& body,
                             std::function<void(std::string const&)> const& report, int exit_status) {
    CurrentOperation operation;
    try {
        return body(operation);
    } catch (std::bad_alloc const&) {
        report(operation.exhaustion_message());
    } catch (std::length_error const&) {
        // A container asked for more elements than it can address: the same
        // exhaustion, found before the allocation was tried.
        report(operation.exhaustion_message());
    }
    return exit_status;
}

}  // namespace corvane::cli
