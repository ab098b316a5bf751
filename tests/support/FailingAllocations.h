#pragma once

// While one lives, the C allocator fails: malloc and calloc called from code
// linked into the test binary (the engine's and the tests' own, not shared
// libraries such as Mesa, OpenAL or the C++ library) return null. The test
// binaries are linked with the allocator wrapped to make this possible.
class FailingAllocations {
public:
    FailingAllocations();
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // The calls refused so far.
    int refused() const;
};
