#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "formats/npy_array.h"
#include "formats/read_interruption.h"
#include "formats/zip_archive.h"

namespace corvane::formats {

// Reads the array of one .npz member as it is inflated, so that a deflated
// member never stands whole in memory beside the samples (a stored one is
// read where it lies): on_header(array) once the header is whole, returning
// "" or a problem; then on_element(e, value) for every element in storage
// order. Returns "" or the problem, without the file's name;
// interrupted_error when `interruption`, asked before each inflated piece,
// stopped it.
//
// Elements from *wanted_end on are not wanted (read as the elements come, so
// on_header may set it; null: all are): a deflated member is inflated only
// up to them (a frame of a series needs the frames before it, not the ones
// after), and the member's end is then not checked.
template <class OnHeader, class OnElement>
std::string visit_member_array(ZipMember const& member, ReadInterruption const& interruption, OnHeader&& on_header,
                               OnElement&& on_element, std::uint64_t const* wanted_end = nullptr) {
    if (std::string const problem = method_problem(member); !problem.empty()) return problem;
    // NumPy's headers take a few hundred bytes; this is far beyond any.
    constexpr std::size_t max_header = std::size_t{1} << 20;
    constexpr std::size_t piece_size = std::size_t{1} << 20;

    std::string head;  // the first bytes, until the header is whole
    NpyParse parsed;
    bool have_header = false;
    std::uint64_t next = 0;  // the next element
    std::string carry;       // the start of an element split between pieces
    std::string problem;
    auto const wanted = [&] { return wanted_end ? *wanted_end : std::numeric_limits<std::uint64_t>::max(); };
    auto truncated = [&](std::uint64_t follow) {
        return "it is truncated: the array of shape " + shape_text(parsed.array.shape) + " and dtype '" +
               parsed.array.dtype.descr + "' needs " +
               std::to_string(parsed.array.element_count * parsed.array.dtype.size) + " bytes of data, but only " +
               std::to_string(follow) + " follow the header";
    };

    auto run = [&](std::string_view whole) {
        std::uint64_t const n =
            std::min<std::uint64_t>(whole.size() / parsed.array.dtype.size, parsed.array.element_count - next);
        NpyArray part = parsed.array;
        part.data = whole;
        with_loader(part, [&](auto load) {
            for (std::uint64_t e = 0; e < n; ++e) on_element(next + e, load(e));
        });
        next += n;
    };
    auto elements = [&](std::string_view data) {
        std::size_t const size = parsed.array.dtype.size;
        if (!carry.empty()) {
            std::size_t const taken = std::min(size - carry.size(), data.size());
            carry.append(data.substr(0, taken));
            data.remove_prefix(taken);
            if (carry.size() < size) return;
            run(carry);
            carry.clear();
        }
        std::size_t const whole = data.size() / size * size;
        run(data.substr(0, whole));
        carry.assign(data.substr(whole));
    };
    auto take = [&](std::string_view piece) {
        if (member.method != 0 && interruption.asked()) {
            problem = interrupted_error;
            return false;
        }
        if (have_header) {
            elements(piece);
            return next < wanted();
        }
        head.append(piece);
        std::size_t const length = npy_preamble_length(head);
        if (length > max_header) {
            problem = "its NumPy header claims " + std::to_string(length) + " bytes, more than any NumPy writes";
            return false;
        }
        if (length == 0 || head.size() < length) return true;
        parsed = parse_npy_header(head);
        if (!parsed.error.empty()) problem = parsed.error;
        // The member's size is known from the archive's directory: a header
        // asking for more data than it holds is refused before on_header
        // allocates for its shape.
        std::uint64_t const follow = member.size - std::min<std::uint64_t>(member.size, parsed.data_offset);
        if (problem.empty() && parsed.array.element_count * parsed.array.dtype.size > follow)
            problem = truncated(follow);
        if (problem.empty()) problem = on_header(parsed.array);
        if (!problem.empty()) return false;
        have_header = true;
        elements(std::string_view(head).substr(parsed.data_offset));
        std::string().swap(head);
        return next < wanted();
    };

    std::string status;
    if (member.method == 0) {
        if (member.size != member.compressed_size)
            return "the member '" + member.name + "' is stored, but its sizes differ";
        take(member.compressed);
    } else {
        status = inflate_member(member, piece_size, take);
    }
    if (!problem.empty()) return problem;
    if (!status.empty()) return status;
    if (!have_header) {
        NpyParse const short_header = parse_npy_header(head);
        return short_header.error.empty() ? "it ends inside its NumPy header" : short_header.error;
    }
    if (next < std::min(wanted(), parsed.array.element_count))
        return truncated(next * parsed.array.dtype.size + carry.size());
    return {};
}

}  // namespace corvane::formats
