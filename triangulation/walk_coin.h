#pragma once

#include <cstdint>

namespace corvane {

// The pseudo-random bit source of the point-location walk: a small linear
// congruential generator whose 15-bit states are spent one bit at a time.
// It starts from zero, so every run walks, and places, the same way.
class WalkCoin {
public:
    bool draw() {
        if (buffer_ == 0) {
            state_ = (421u * state_ + 2073u) % 32749u;
            buffer_ = state_;
        }
        bool const bit = (buffer_ & 1u) != 0;
        buffer_ >>= 1;
        return bit;
    }

    void reset() {
        state_ = 0;
        buffer_ = 0;
    }

private:
    std::uint32_t state_ = 0;
    std::uint32_t buffer_ = 0;
};

}  // namespace corvane
