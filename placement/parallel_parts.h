#pragma once

// Splitting independent work over the machine's cores.

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace corvane::detail {

// Calls part(first, last) on contiguous parts covering [0, count), at least
// `smallest` items each, on up to one thread per core; the calling thread
// takes the first part. `part` must not throw. Where no thread can be
// started, the part runs on the calling thread instead.
template <class Part>
void in_parallel(std::size_t count, std::size_t smallest, Part const& part) {
    std::size_t const cores = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
    std::size_t const parts = std::clamp<std::size_t>(count / std::max<std::size_t>(smallest, 1), 1, cores);
    std::size_t const size = (count + parts - 1) / parts;
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    for (std::size_t first = size; first < count; first += size) {
        std::size_t const last = std::min(count, first + size);
        try {
            threads.emplace_back([&part, first, last] { part(first, last); });
        } catch (std::system_error const&) {
            part(first, last);
        }
    }
    part(0, std::min(count, size));
    for (std::thread& t : threads) t.join();
}

}  // namespace corvane::detail
