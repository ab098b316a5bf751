#include "core/LibraryOutput.h"

#include "core/Log.h"
#include "core/StandardStreams.h"
#include "core/StringUtils.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orva {

namespace {

// The signals that end the process by default and may come while a library
// is held: its own abort, a fault in it, or the player's Ctrl+C or logout.
constexpr int endingSignals[] = {SIGABRT, SIGBUS,  SIGFPE,  SIGILL,  SIGSEGV, SIGSYS,
                                 SIGTRAP, SIGTERM, SIGINT,  SIGHUP,  SIGQUIT, SIGXCPU};
constexpr std::size_t signalCount = sizeof endingSignals / sizeof endingSignals[0];

// What each signal did before the hold; read by the handler, on any thread.
struct sigaction previous[signalCount];
std::atomic<bool> replaced[signalCount];

void restoreHandlers() {
    for (std::size_t i = 0; i < signalCount; ++i) {
        if (replaced[i].exchange(false)) {
            ::sigaction(endingSignals[i], &previous[i], nullptr);
        }
    }
}

bool isFault(int signal, const siginfo_t* info) {
    return (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL) && info != nullptr &&
           info->si_code > 0;
}

// Async-signal-safe throughout.
void endWithTheProcess(int signal, siginfo_t* info, void*) {
    passHeldOutputOn();
    restoreHandlers();
    // A fault comes again as its instruction is retried, to the handler
    // before ours or to the default, with the context of the fault itself
    // (a sanitizer's handler reports where it was). Anything else is raised
    // again; blocked while this runs, it is taken as this returns.
    if (!isFault(signal, info)) {
        ::raise(signal);
    }
}

void installHandlers() {
    for (std::size_t i = 0; i < signalCount; ++i) {
        struct sigaction before {};
        if (::sigaction(endingSignals[i], nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
            // An ignored signal ends nothing: it stays ignored.
            continue;
        }
        previous[i] = before;
        struct sigaction ours {};
        ours.sa_sigaction = endWithTheProcess;
        sigemptyset(&ours.sa_mask);
        // On the alternate stack where one is set (the sanitizers set one), so
        // that a stack overflow still reaches it.
        ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
        if (::sigaction(endingSignals[i], &ours, nullptr) == 0) {
            replaced[i] = true;
        }
    }
}

std::string readHeld(int descriptor, off_t size) {
    std::string text(static_cast<std::size_t>(size), '\0');
    off_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(descriptor, &text[static_cast<std::size_t>(done)],
                                  static_cast<std::size_t>(size - done), done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += n;
    }
    text.resize(static_cast<std::size_t>(done));
    return text;
}

} // namespace

LibraryOutput::LibraryOutput() {
    // One hold at a time. A closed standard error is left closed: the memory
    // file would take its number and stay behind as standard error after the
    // hold.
    if (standardError() != STDERR_FILENO || ::fcntl(STDERR_FILENO, F_GETFD) < 0) {
        return;
    }
    // In memory, not in a file: nothing is left anywhere if the process ends meanwhile.
    OpenDescriptor file(::memfd_create("library output", MFD_CLOEXEC));
    OpenDescriptor saved(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
    if (!file.valid() || !saved.valid()) {
        return;
    }
    // Registered once: an exit during a later hold passes that one on.
    static const bool exitWatched = std::atexit(passHeldOutputOn) == 0;
    (void)exitWatched;
    std::fflush(stderr);
    // Known to the end of the process before standard error is moved.
    beginStandardErrorHold(file.get(), saved.get());
    installHandlers();
    if (!moveDescriptor(file.get(), STDERR_FILENO)) {
        restoreHandlers();
        endStandardErrorHold();
        return;
    }
    held = std::move(file);
    realStandardError = std::move(saved);
}

LibraryOutput::~LibraryOutput() {
    release();
}

int LibraryOutput::release() {
    if (!held.valid()) {
        return 0;
    }
    std::fflush(stderr);
    const bool passedOnAlready = !endStandardErrorHold();
    restoreHandlers();
    realStandardError.reset();
    if (passedOnAlready) {
        // The end of the process began and has shown them as they were.
        held.reset();
        return 0;
    }

    struct stat status {};
    const off_t size = ::fstat(held.get(), &status) == 0 ? status.st_size : 0;
    const off_t limit = static_cast<off_t>(heldOutputLimit);
    const std::string text = readHeld(held.get(), size < limit ? size : limit);
    held.reset();

    const std::vector<std::string> lines = nonEmptyLines(text);
    for (const std::string& line : lines) {
        Log::info(line);
    }
    if (size > limit) {
        Log::info("The libraries wrote " + std::to_string(size - limit) + " bytes more, not shown.");
    }
    return static_cast<int>(lines.size());
}

} // namespace orva
