#include "cli/termination_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "export/staged_temporaries.h"

namespace corvane::cli {

namespace {

constexpr int termination_signals[] = {SIGINT, SIGTERM, SIGHUP};

void unlink_path(char const* path) { unlink(path); }

// Only async-signal-safe calls: unlink, sigaction, raise.
extern "C" void on_termination_signal(int signal) {
    int const saved_errno = errno;
    for_each_staged_temporary(unlink_path);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal, &default_action, nullptr);
    // Blocked while this handler runs, the signal is delivered again as it
    // returns, now with its default action: the program ends by it.
    raise(signal);
    errno = saved_errno;
}

}  // namespace

void remove_temporaries_on_termination_signals() {
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    // One cleanup at a time: the other signals wait until the first has ended the program.
    for (int const signal : termination_signals) sigaddset(&action.sa_mask, signal);
    for (int const signal : termination_signals) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace corvane::cli
