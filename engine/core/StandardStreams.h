#pragma once

#include <cstddef>

namespace orva {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed (for reading
// as 0, for writing as 1 and 2), so that no file or connection opened later
// takes a standard stream's number and gets the messages meant for it; and
// ignores SIGPIPE, so a message to a reader that has gone fails, is dropped,
// and the program goes on. First thing in main, before anything opens a
// descriptor; calling it again does no harm.
void repairStandardStreams();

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
