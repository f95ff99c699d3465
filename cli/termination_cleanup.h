#pragma once

namespace corvane::cli {

// On SIGINT, SIGTERM and SIGHUP, removes every staged temporary (see
// export/staged_temporaries.h) and then ends the program by the same signal,
// so that the shell still sees how it ended. Files already in place are not
// touched. A signal that was ignored when the program started (nohup) stays
// ignored.
void remove_temporaries_on_termination_signals();

}  // namespace corvane::cli
