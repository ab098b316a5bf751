#pragma once

#include <cstddef>

namespace orva {

// What one picture's decoder may hold at once. The decoders ask for their
// memory through it, and it counts what is live (taken and not yet given back),
// not each request alone: a request that would take the live total past the
// limit is refused, so a picture whose data asks for more than its header
// allows fails with its decoder out of memory instead of taking gigabytes.
class DecodeBudget {
public:
    explicit DecodeBudget(std::size_t limit) : cap(limit) {}
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // Raised once the header has said how much the pixels need.
    void setLimit(std::size_t limit) { cap = limit; }
    std::size_t limit() const { return cap; }

    // Counts bytes about to be held; false, with nothing counted, when they
    // would take the live total past the limit.
    bool take(std::size_t bytes);
    void give(std::size_t bytes);

    // The C allocator, counted by the size of the blocks it makes; null when
    // refused. Blocks from allocate go back through release.
    void* allocate(std::size_t size);
    void release(void* block);

    std::size_t live() const { return held; }
    // The most held at once.
    std::size_t peak() const { return most; }
    // A request was refused for the limit.
    bool exceeded() const { return refused; }

private:
    std::size_t cap;
    std::size_t held = 0;
    std::size_t most = 0;
    bool refused = false;
};

} // namespace orva
