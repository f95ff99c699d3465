#include "cli/output_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "export/save_file.h"

namespace corvane::cli {

namespace {

// What a name leads to. Two names are one file when both are standard
// output, when both exist and share device and inode, or when neither
// exists and both resolve to the same path.
struct Identity {
    bool standard_output = false;
    bool exists = false;
    bool regular_file = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string resolved;
};

bool is_standard_output_spelling(std::string_view path) {
    return path == "-" || path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

void take_status(Identity& identity, struct stat const& status) {
    identity.exists = true;
    identity.regular_file = S_ISREG(status.st_mode);
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
}

// `descriptor` stands for "-": 1 for an output, 0 for the field.
Identity identity_of(std::string const& path, int descriptor) {
    Identity identity;
    identity.standard_output = descriptor == 1 && is_standard_output_spelling(path);
    struct stat status {};
    // stat follows links, so a link and the file it names are one.
    if (path == "-" ? fstat(descriptor, &status) == 0 : stat(path.c_str(), &status) == 0) {
        take_status(identity, status);
        return identity;
    }
    // A link to a file not made yet names the file a write would create.
    std::error_code ec;
    std::filesystem::path const written = file_written_for(path, ec);
    std::filesystem::path const resolved =
        std::filesystem::weakly_canonical(std::filesystem::absolute(written, ec), ec);
    identity.resolved = ec ? path : resolved.string();
    return identity;
}

bool same_file(Identity const& a, Identity const& b) {
    if (a.standard_output && b.standard_output) return true;
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return !a.exists && !b.exists && a.resolved == b.resolved;
}

std::string quoted(std::string const& text) { return "'" + text + "'"; }

}  // namespace

std::string output_clash(PlaceArguments const& arguments) {
    // Reading from a terminal and writing to it is no clash; only a regular
    // field file is lost when an output replaces it.
    Identity const field = identity_of(arguments.field_path, 0);
    std::vector<Identity> outputs;
    outputs.reserve(arguments.outputs.size());
    for (NamedOutput const& output : arguments.outputs) {
        Identity const identity = identity_of(output.path, 1);
        if (field.regular_file && same_file(identity, field))
            return output.option + " " + quoted(output.path) + " names the field file " + quoted(arguments.field_path) +
                   ", which it would replace";
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            if (!same_file(identity, outputs[k])) continue;
            NamedOutput const& earlier = arguments.outputs[k];
            bool const both_standard_output = identity.standard_output && outputs[k].standard_output;
            return earlier.option + " and " + output.option + " both write to " +
                   (both_standard_output ? "standard output: " : "the same file: ") + quoted(earlier.path) + " and " +
                   quoted(output.path);
        }
        outputs.push_back(identity);
    }
    return {};
}

}  // namespace corvane::cli
