#include "FailingAllocations.h"

#include <cstddef>

namespace {

bool failing = false;
int refusedCalls = 0;

} // namespace

// The linker sends every malloc and calloc of the binary's own objects here
// (--wrap); the real allocator stays reachable under its __real_ name.
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);

void* __wrap_malloc(std::size_t size) {
    if (failing) {
        ++refusedCalls;
        return nullptr;
    }
    return __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
    if (failing) {
        ++refusedCalls;
        return nullptr;
    }
    return __real_calloc(count, size);
}
}

FailingAllocations::FailingAllocations() {
    failing = true;
    refusedCalls = 0;
}

FailingAllocations::~FailingAllocations() {
    failing = false;
}

int FailingAllocations::refused() const {
    return refusedCalls;
}
