#pragma once

// Benchmark inputs written by NumPy itself: a Python script run once into a
// temporary folder of the benchmark's own, removed at exit.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace corvane::bench {

class NumpyFiles {
public:
    // Runs `script`, which finds the folder to write into in sys.argv[1].
    NumpyFiles(std::string const& name, std::string const& script)
        : folder_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder_);
        std::string const script_path = (folder_ / "write.py").string();
        std::ofstream(script_path) << script;
        std::string const command = "/usr/bin/python3 " + script_path + " " + folder_.string();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "cannot write the benchmark's fields with NumPy (%s)\n", command.c_str());
            std::exit(1);
        }
    }
    NumpyFiles(NumpyFiles const&) = delete;
    NumpyFiles& operator=(NumpyFiles const&) = delete;
    ~NumpyFiles() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string path(char const* name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
};

}  // namespace corvane::bench
