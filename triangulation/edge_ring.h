#pragma once

#include <cstddef>
#include <vector>

#include "triangulation/triangulation_records.h"

namespace corvane {

// A double-ended list of edges on a circular buffer: the boundary of a hole
// being filled. Clearing keeps the storage, so holes of later removals cost no
// allocation.
class EdgeRing {
public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() {
        head_ = 0;
        count_ = 0;
    }

    // k-th edge from the front.
    Edge const& operator[](std::size_t k) const { return slots_[(head_ + k) & mask()]; }
    Edge const& front() const { return (*this)[0]; }
    Edge const& back() const { return (*this)[count_ - 1]; }

    void push_back(Edge e) {
        reserve_one();
        slots_[(head_ + count_) & mask()] = e;
        ++count_;
    }
    void push_front(Edge e) {
        reserve_one();
        head_ = (head_ + slots_.size() - 1) & mask();
        slots_[head_] = e;
        ++count_;
    }
    void pop_front() { drop_front(1); }
    void pop_back() { --count_; }
    void drop_front(std::size_t k) {
        head_ = (head_ + k) & mask();
        count_ -= k;
    }
    // Moves the front edge to the back.
    void rotate() {
        Edge const e = front();
        pop_front();
        push_back(e);
    }

private:
    std::size_t mask() const { return slots_.size() - 1; }
    void reserve_one() {
        if (count_ < slots_.size()) return;
        // Capacity stays a power of two so that positions wrap with a mask.
        std::vector<Edge> grown(slots_.empty() ? 16 : 2 * slots_.size());
        for (std::size_t k = 0; k < count_; ++k) grown[k] = (*this)[k];
        slots_.swap(grown);
        head_ = 0;
    }

    std::vector<Edge> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace corvane
