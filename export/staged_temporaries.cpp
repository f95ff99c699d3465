#include "export/staged_temporaries.h"

#include <cstring>
#include <utility>

namespace corvane {

namespace {

// One output file stages one temporary, so a run rarely needs a second block.
constexpr int places_per_block = 64;

struct Block {
    std::atomic<char const*> places[places_per_block]{};  // null: free
    std::atomic<Block*> next{nullptr};
};

static_assert(std::atomic<char const*>::is_always_lock_free && std::atomic<Block*>::is_always_lock_free,
              "a signal handler may only read lock-free atomics");

// What a reserved place holds until its name is published; the walk passes it by.
char const reserved[] = "";

// The later blocks hang from this one and stay linked in for the program's
// lifetime: a handler may be walking through any of them.
Block first_block;

std::atomic<char const*>* reserve_place() {
    for (Block* block = &first_block;;) {
        for (std::atomic<char const*>& place : block->places) {
            char const* expected = nullptr;
            if (place.compare_exchange_strong(expected, reserved)) return &place;
        }
        Block* next = block->next.load();
        if (next == nullptr) {
            auto fresh = std::make_unique<Block>();
            // Another thread may have linked in a block meanwhile: then `next` is that one.
            if (block->next.compare_exchange_strong(next, fresh.get())) next = fresh.release();
        }
        block = next;
    }
}

}  // namespace

TemporaryRegistration::TemporaryRegistration(std::string const& path) : name_(new char[path.size() + 1]) {
    std::memcpy(name_.get(), path.c_str(), path.size() + 1);
    place_ = reserve_place();
}

TemporaryRegistration::TemporaryRegistration(TemporaryRegistration&& other) noexcept
    : place_(std::exchange(other.place_, nullptr)), name_(std::move(other.name_)) {}

TemporaryRegistration& TemporaryRegistration::operator=(TemporaryRegistration&& other) noexcept {
    if (this != &other) {
        release();
        place_ = std::exchange(other.place_, nullptr);
        name_ = std::move(other.name_);
    }
    return *this;
}

TemporaryRegistration::~TemporaryRegistration() { release(); }

void TemporaryRegistration::publish() noexcept {
    if (place_ != nullptr) place_->store(name_.get());
}

void TemporaryRegistration::release() noexcept {
    if (place_ == nullptr) return;
    // Freed first: a handler that runs from here on no longer sees the name.
    place_->store(nullptr);
    place_ = nullptr;
    name_.reset();
}

void for_each_staged_temporary(void (*visit)(char const* path)) noexcept {
    for (Block const* block = &first_block; block != nullptr; block = block->next.load())
        for (std::atomic<char const*> const& place : block->places)
            if (char const* const path = place.load(); path != nullptr && path != reserved) visit(path);
}

}  // namespace corvane
