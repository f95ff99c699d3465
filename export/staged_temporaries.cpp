#include "export/staged_temporaries.h"

#include <atomic>
#include <cstring>

namespace corvane {

namespace {

// More than any run stages at once (one per output file). A save beyond it
// still works; only its temporary would survive a signal.
constexpr int slot_count = 64;

// Each slot owns the copy its pointer names; null is a free slot.
std::atomic<char*> slots[slot_count];

static_assert(std::atomic<char*>::is_always_lock_free, "a signal handler may only read lock-free atomics");

}  // namespace

TemporaryRegistration::TemporaryRegistration(std::string const& path) {
    char* const copy = new char[path.size() + 1];
    std::memcpy(copy, path.c_str(), path.size() + 1);
    for (int k = 0; k < slot_count; ++k) {
        char* expected = nullptr;
        if (slots[k].compare_exchange_strong(expected, copy)) {
            slot_ = k;
            return;
        }
    }
    delete[] copy;
}

TemporaryRegistration::TemporaryRegistration(TemporaryRegistration&& other) noexcept : slot_(other.slot_) {
    other.slot_ = -1;
}

TemporaryRegistration& TemporaryRegistration::operator=(TemporaryRegistration&& other) noexcept {
    if (this != &other) {
        release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

TemporaryRegistration::~TemporaryRegistration() { release(); }

void TemporaryRegistration::release() noexcept {
    if (slot_ < 0) return;
    // Unpublished first: a handler that runs from here on no longer sees the copy.
    delete[] slots[slot_].exchange(nullptr);
    slot_ = -1;
}

void for_each_staged_temporary(void (*visit)(char const* path)) noexcept {
    for (std::atomic<char*> const& slot : slots)
        if (char const* const path = slot.load()) visit(path);
}

}  // namespace corvane
