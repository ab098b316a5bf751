#pragma once

namespace orva {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed (for reading
// as 0, for writing as 1 and 2), so that no file or connection opened later
// takes a standard stream's number and gets the messages meant for it; and
// ignores SIGPIPE, so a message to a reader that has gone fails, is dropped,
// and the program goes on. First thing in main, before anything opens a
// descriptor; calling it again does no harm.
void repairStandardStreams();

} // namespace orva
