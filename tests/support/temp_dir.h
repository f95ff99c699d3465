/*
 * Gives tests scratch files whose lifetime is tied to an object, plus whole-file reading and
 * writing in binary mode, so bytes are compared without newline translation.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace corvane::testing {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        std::filesystem::path const base = std::filesystem::temp_directory_path();
        // create_directory returns false for a name already taken, which draws another; other
        // failures throw and end the loop.
        do {
            path_ = base / ("corvane-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    // A copy would remove the same directory a second time.
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    std::filesystem::path const& path() const { return path_; }
    std::string file(std::string const& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string read_file(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(std::filesystem::path const& path, std::string const& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace corvane::testing
