#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// Block storage for the triangulation's records.
//
// Records live in blocks of 14, 30, 46, ... slots; each block has one extra
// sentinel slot before and one after its records:
//
//   [start] r r r ... r [boundary] --> [boundary] r r ... r [end]
//      first block                       next block
//
// A slot's state is kept in the two low bits of a link word that every record
// has anyway (a face's neighbor[0], a vertex's face), so a slot costs no extra
// word. A used record has state 0, which makes its link word the plain
// pointer. A free slot links to the next free slot, a boundary sentinel to
// the facing sentinel of the neighbouring block.
//
// A record type opts in by giving RecordPool access to the member functions
// `std::uintptr_t& pool_link_word()` and `std::uintptr_t pool_link_word() const`;
// its records must be at least 4-byte
// aligned, and a default-constructed record must have a zero link word.

namespace corvane {

enum class SlotState : std::uintptr_t { used = 0, free = 1, boundary = 2, start_end = 3 };

inline constexpr std::uintptr_t slot_state_mask = 3;

template <class Record>
class RecordPool {
public:
    // Visits the used slots in address order within a block, block after block.
    class iterator {
    public:
        iterator() = default;
        explicit iterator(Record* slot) : slot_(slot) {}
        Record* operator*() const { return slot_; }
        iterator& operator++() {
            slot_ = next_used(slot_);
            return *this;
        }
        bool operator==(iterator const& other) const { return slot_ == other.slot_; }

    private:
        Record* slot_ = nullptr;
    };

    static constexpr std::size_t first_block_size = 14;
    static constexpr std::size_t block_size_increment = 16;

    RecordPool() = default;
    RecordPool(RecordPool const&) = delete;
    RecordPool& operator=(RecordPool const&) = delete;
    ~RecordPool() = default;

    // A default record taken from the head of the free list.
    Record* create() {
        if (free_head_ == nullptr) add_block();
        Record* const record = free_head_;
        free_head_ = target(link(*record));
        *record = Record{};
        ++size_;
        return record;
    }

    // The slot goes to the head of the free list: the next create reuses it.
    void destroy(Record* record) {
        *record = Record{};
        set_link(*record, free_head_, SlotState::free);
        free_head_ = record;
        --size_;
    }

    void clear() {
        blocks_.clear();
        free_head_ = nullptr;
        end_sentinel_ = nullptr;
        size_ = 0;
        capacity_ = 0;
        next_block_size_ = first_block_size;
    }

    void swap(RecordPool& other) noexcept {
        blocks_.swap(other.blocks_);
        std::swap(free_head_, other.free_head_);
        std::swap(end_sentinel_, other.end_sentinel_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(next_block_size_, other.next_block_size_);
    }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t next_block_size() const { return next_block_size_; }

    iterator begin() const {
        if (blocks_.empty()) return end();
        return iterator(next_used(blocks_.front().get()));
    }
    iterator end() const { return iterator(end_sentinel_); }

    // Consistency of the slot states with the counts: the used slots met by
    // iteration number size(), and the free list holds the rest of capacity().
    bool counts_consistent() const {
        std::size_t used = 0;
        for (iterator it = begin(); it != end(); ++it) {
            if (used == capacity_) return false;
            ++used;
        }
        std::size_t free_slots = 0;
        for (Record* slot = free_head_; slot != nullptr; slot = target(link(*slot))) {
            if (state(*slot) != SlotState::free || free_slots == capacity_) return false;
            ++free_slots;
        }
        return used == size_ && used + free_slots == capacity_;
    }

    // The state of a slot that belongs to this pool.
    static SlotState state_of(Record const& record) { return state(record); }

    // The record slots of every block, sentinels left out, in the order the
    // blocks were added: what a check needs to tell whether a pointer is a
    // slot of this pool before it follows it.
    std::vector<std::span<Record const>> blocks() const {
        std::vector<std::span<Record const>> result;
        result.reserve(blocks_.size());
        std::size_t records = first_block_size;
        for (std::unique_ptr<Record[]> const& block : blocks_) {
            result.emplace_back(block.get() + 1, records);
            records += block_size_increment;
        }
        return result;
    }

private:
    static std::uintptr_t link(Record const& record) { return record.pool_link_word(); }
    static SlotState state(Record const& record) { return SlotState(link(record) & slot_state_mask); }
    static Record* target(std::uintptr_t word) { return reinterpret_cast<Record*>(word & ~slot_state_mask); }
    static void set_link(Record& record, Record* to, SlotState state) {
        record.pool_link_word() = reinterpret_cast<std::uintptr_t>(to) | static_cast<std::uintptr_t>(state);
    }

    // The first used slot after `slot`, or the end sentinel.
    static Record* next_used(Record* slot) {
        for (;;) {
            ++slot;
            switch (state(*slot)) {
            case SlotState::used: return slot;
            case SlotState::free: break;
            case SlotState::boundary: slot = target(link(*slot)); break;
            case SlotState::start_end: return slot;
            }
        }
    }

    void add_block() {
        std::size_t const n = next_block_size_;
        std::unique_ptr<Record[]> block(new Record[n + 2]);
        Record* const leading = &block[0];
        Record* const trailing = &block[n + 1];
        if (end_sentinel_ == nullptr) {
            set_link(*leading, nullptr, SlotState::start_end);
        } else {
            set_link(*end_sentinel_, leading, SlotState::boundary);
            set_link(*leading, end_sentinel_, SlotState::boundary);
        }
        set_link(*trailing, nullptr, SlotState::start_end);
        end_sentinel_ = trailing;
        // Pushed from the last slot to the first, so records of a new block
        // are handed out in increasing address order.
        for (std::size_t k = n; k >= 1; --k) {
            set_link(block[k], free_head_, SlotState::free);
            free_head_ = &block[k];
        }
        blocks_.push_back(std::move(block));
        capacity_ += n;
        next_block_size_ += block_size_increment;
    }

    std::vector<std::unique_ptr<Record[]>> blocks_;
    Record* free_head_ = nullptr;
    Record* end_sentinel_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t next_block_size_ = first_block_size;
};

}  // namespace corvane
