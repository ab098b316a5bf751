/*
 * Counts a decoder's live bytes against a limit. take and give adjust the live total and track the
 * peak, and allocate and release wrap malloc and free, counting each block by its usable size.
 */
#include "rendering/DecodeBudget.h"

#include <cstdlib>
#include <malloc.h>

namespace orva {

bool DecodeBudget::take(std::size_t bytes) {
    // Comparing with cap - bytes keeps the sum from overflowing size_t, and bytes > cap is checked
    // first so that subtraction cannot wrap.
    if (bytes > cap || held > cap - bytes) {
        refused = true;
        return false;
    }
    held += bytes;
    most = held > most ? held : most;
    return true;
}

void DecodeBudget::give(std::size_t bytes) {
    held -= bytes < held ? bytes : held;
}

void* DecodeBudget::allocate(std::size_t size) {
    // The block is counted by its real size, which the allocator may round up.
    if (!take(size)) {
        return nullptr;
    }
    void* block = std::malloc(size);
    if (block == nullptr) {
        give(size);
        return nullptr;
    }
    held += malloc_usable_size(block) - size;
    most = held > most ? held : most;
    return block;
}

void DecodeBudget::release(void* block) {
    if (block != nullptr) {
        give(malloc_usable_size(block));
        std::free(block);
    }
}

} // namespace orva
