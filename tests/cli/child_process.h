#pragma once

// Runs one of the programs (corvane-place unless told otherwise) as a child
// process, as a user runs it or under the conditions a hostile or careless
// user creates: a chosen environment, standard input from a device,
// a ceiling on its address space, or a signal while it works.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace corvane::testing {

struct ChildOptions {
    std::string binary = CORVANE_PLACE_BINARY;
    std::vector<std::string> args = {};                         // after the program name
    std::vector<std::pair<std::string, std::string>> env = {};  // set on top of the test's environment
    std::string stdin_path = "/dev/null";
    std::string stdout_path = {};          // empty: captured
    rlim_t address_space = RLIM_INFINITY;  // bytes, as `ulimit -v` sets it
    // Called every few milliseconds while the child runs; a signal number it
    // returns is sent to the child (once).
    std::function<int()> signal_when = {};
};

struct ChildResult {
    int exit_code = -1;  // -1 when ended by a signal
    int signal = 0;      // the signal that ended it
    std::string out;
    std::string err;
};

inline ChildResult run_child(TempDir const& dir, ChildOptions const& options) {
    std::string const out_file = dir.file(".child.out");
    std::string const err_file = dir.file(".child.err");
    std::string const stdout_path = options.stdout_path.empty() ? out_file : options.stdout_path;

    std::vector<std::string> argv_text{options.binary};
    argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t const pid = fork();
    if (pid == 0) {
        int const in = open(options.stdin_path.c_str(), O_RDONLY);
        int const out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int const err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(125);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // As a shell starts it, whatever the test runner ignores.
        for (int const signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
        for (auto const& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        if (options.address_space != RLIM_INFINITY) {
            rlimit const limit{options.address_space, options.address_space};
            setrlimit(RLIMIT_AS, &limit);
        }
        execv(argv[0], argv.data());
        _exit(126);
    }
    ChildResult result;
    if (pid < 0) return result;
    int status = 0;
    bool signalled = false;
    for (;;) {
        pid_t const done = waitpid(pid, &status, options.signal_when ? WNOHANG : 0);
        if (done == pid) break;
        if (done < 0) return result;
        if (!signalled) {
            if (int const signal = options.signal_when(); signal != 0) {
                kill(pid, signal);
                signalled = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (stdout_path == out_file) result.out = read_file(out_file);
    result.err = read_file(err_file);
    std::error_code ec;
    std::filesystem::remove(out_file, ec);
    std::filesystem::remove(err_file, ec);
    return result;
}

}  // namespace corvane::testing
