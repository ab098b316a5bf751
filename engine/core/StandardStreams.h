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
// descriptor 2 meanwhile and the copy of the real standard error, so that a
// process ending in the meantime can pass on what was held.
void beginStandardErrorHold(int memory, int real);
// Puts the real standard error back as descriptor 2 and forgets the hold;
// false when the end of the process has done so already (and passed on what
// was held). The hold's two descriptors stay open: they are its own.
bool endStandardErrorHold();

// What a hold keeps of the bytes written to it.
constexpr std::size_t heldOutputLimit = 64 * 1024;

// For a process that ends while standard error is held: writes what was held,
// as it was written (the first heldOutputLimit bytes, and a line end when
// the last line has none), to the real standard error, and puts that back as
// descriptor 2 for whatever the end itself writes. Without a hold, or once
// done, it does nothing. Async-signal-safe.
void passHeldOutputOn();

} // namespace orva
