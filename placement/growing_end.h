#pragma once

// The growing end of a pass's working lists: their front in the forward pass
// and their back in the backward pass.

#include <deque>

namespace corvane::growth {

template <bool Forward, class T>
T& growing_end(std::deque<T>& list) {
    if constexpr (Forward) return list.front();
    else return list.back();
}

template <bool Forward, class T>
void push_growing(std::deque<T>& list, T const& value) {
    if constexpr (Forward) list.push_front(value);
    else list.push_back(value);
}

template <bool Forward, class T>
void pop_growing(std::deque<T>& list) {
    if constexpr (Forward) list.pop_front();
    else list.pop_back();
}

}  // namespace corvane::growth
