#pragma once

#include <cstddef>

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
// no memory file can be made, or an earlier hold's pass-on still writes)
// nothing is held.
// The hold takes each signal that ends the process by default, the real-time
// ones too, where it stands at the default; an abort, a fault, SIGTERM,
// SIGINT, SIGHUP, SIGQUIT and SIGXCPU also from a handler that is set, which
// it hands them on to. Ending the hold puts back the signal handlers it took,
// save where a library set its own meanwhile: that one stays.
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
    bool holding = false;
};

// The descriptor of the real standard error: 2, or while a hold has put
// standard error into memory, the copy of the real one that the hold keeps
// aside.
int standardError();

// What a hold keeps of the bytes written to it.
constexpr std::size_t heldOutputLimit = 64 * 1024;

// For a process that ends while standard error is held: writes what was held,
// as it was written (the first heldOutputLimit bytes, and a line end when
// the last line has none), to the real standard error, and puts that back as
// descriptor 2 for whatever the end itself writes. Without a hold, or once
// done, it does nothing. errno is left as it was. Async-signal-safe.
void passHeldOutputOn();

} // namespace orva
