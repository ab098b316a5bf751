#pragma once

#include <cstddef>

// The bytes the C allocator holds for the process just now, large blocks
// (which it maps on their own) included: what the engine, the GL driver and
// OpenAL hold of it. Under AddressSanitizer, what the sanitizer's allocator holds.
std::size_t heapInUse();
