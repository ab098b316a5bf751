#pragma once

#include "core/Descriptor.h"

namespace orva {

// Holds what the process writes to standard error while it lives. Some
// libraries print their failures there themselves instead of returning them
// (ALSA and OpenAL-soft when no sound device opens); held in memory, each of
// their lines becomes an info message, shown only with ORVA_LOG=info. The
// engine's own messages go past the hold to the real standard error. When the
// process ends meanwhile (an abort, a fatal signal, an exit, or an error that
// ends the program), what was held is written to the real standard error as
// it was written, before the process ends as it would have: a library that
// prints its complaint and then aborts keeps its only message. One hold at a
// time, on the main thread; when standard error cannot be held (it is closed,
// or no memory file can be made) nothing is held.
class LibraryOutput {
public:
    LibraryOutput();
    ~LibraryOutput();
    LibraryOutput(const LibraryOutput&) = delete;
    LibraryOutput& operator=(const LibraryOutput&) = delete;

    // Puts standard error back and passes the held lines on, the first 64 KB
    // of them; returns how many lines there were. Later calls return 0.
    int release();

private:
    OpenDescriptor held;
    OpenDescriptor realStandardError;
};

} // namespace orva
