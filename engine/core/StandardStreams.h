#pragma once

#include <cstddef>

namespace orva {

// The descriptor of the real standard error: 2, or while a hold has put
// standard error into memory (LibraryOutput), the copy of the real one that
// the hold keeps aside.
int standardError();

// A hold on standard error records here the memory file that stands as
// descriptor 2 meanwhile and the copy of the real standard error.
void beginStandardErrorHold(int memory, int real);
// Puts the real standard error back as descriptor 2 and forgets the hold.
// The hold's two descriptors stay open: they are its own.
void endStandardErrorHold();

// What a hold keeps of the bytes written to it.
constexpr std::size_t heldOutputLimit = 64 * 1024;

} // namespace orva
