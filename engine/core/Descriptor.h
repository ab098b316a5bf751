#pragma once

#include <cstddef>

namespace orva {

// Writes every byte to an open descriptor, going on after interruptions and
// short writes; false, with errno set, when a write fails. A write that takes
// nothing of what is left is a failure too (ENOSPC, as a device at its end
// gives it), not a reason to try for ever. Async-signal-safe.
bool writeAll(int descriptor, const void* bytes, std::size_t size);

// Makes to a copy of from (dup2), going on after interruptions; false, with
// errno set, when it cannot be done. Async-signal-safe.
bool moveDescriptor(int from, int to);

// A descriptor that is closed on every way out of its scope, unless it is
// released first. Closing leaves errno as it was, so the reason a step failed
// still stands once the descriptor is gone.
class OpenDescriptor {
public:
    explicit OpenDescriptor(int descriptor = -1) noexcept : descriptor(descriptor) {}
    ~OpenDescriptor();
    OpenDescriptor(OpenDescriptor&& other) noexcept : descriptor(other.release()) {}
    OpenDescriptor& operator=(OpenDescriptor&& other) noexcept;
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;

    int get() const { return descriptor; }
    bool valid() const { return descriptor >= 0; }
    // Hands the descriptor over; this one then closes nothing.
    int release();
    // Closes what is held now, and holds the given one instead.
    void reset(int replacement = -1);

private:
    int descriptor;
};

} // namespace orva
