#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "triangulation/record_pool.h"

namespace corvane {

// Whether a pointer is a live record of one pool, found without following
// it: the pool's blocks sorted by address, the block the pointer falls in,
// its slot there and that slot's state. Nothing is kept per record, so that
// checking a triangulation of millions of records (the smallest separating
// distance gives that many) needs little memory beside it.
template <class Record>
class LiveRecords {
public:
    explicit LiveRecords(RecordPool<Record> const& pool) : blocks_(pool.blocks()) {
        std::sort(blocks_.begin(), blocks_.end(),
                  [](Block a, Block b) { return address(a.data()) < address(b.data()); });
    }

    bool contains(Record const* record) const {
        std::uintptr_t const at = address(record);
        // The last block that starts at or before the pointer.
        auto const after = std::upper_bound(blocks_.begin(), blocks_.end(), at,
                                            [](std::uintptr_t a, Block b) { return a < address(b.data()); });
        if (after == blocks_.begin()) return false;
        Block const block = *(after - 1);
        std::uintptr_t const offset = at - address(block.data());
        if (offset % sizeof(Record) != 0 || offset / sizeof(Record) >= block.size()) return false;
        return RecordPool<Record>::state_of(*record) == SlotState::used;
    }

private:
    using Block = std::span<Record const>;
    static std::uintptr_t address(Record const* record) { return reinterpret_cast<std::uintptr_t>(record); }

    std::vector<Block> blocks_;
};

}  // namespace corvane
