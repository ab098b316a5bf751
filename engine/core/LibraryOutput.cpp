#include "core/LibraryOutput.h"

#include "core/Descriptor.h"
#include "core/Log.h"
#include "core/StringUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orva {

namespace {

// Faults and the signals that end a program from outside: its own abort, a
// fault in a library, the player's Ctrl+C or logout. Taken unless ignored,
// also from a handler that stands (a sanitizer's or a library's), which the
// signal is then handed on to.
constexpr int handedOnSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL,  SIGSEGV, SIGSYS,
                                   SIGTRAP, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU};
// The other signals that end the process by default, the real-time ones
// (SIGRTMIN to SIGRTMAX) too. Taken only while they stand at the default: a
// handler set for one of them is the program's way of using it (a timer, a
// profiler, a wake-up), and ends nothing.
constexpr int otherEndingSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                      SIGIO,   SIGPWR,  SIGSTKFLT, SIGPIPE, SIGXFSZ};

template <std::size_t count>
bool among(int signal, const int (&signals)[count]) {
    return std::find(std::begin(signals), std::end(signals), signal) != std::end(signals);
}

bool isHandedOn(int signal) {
    return among(signal, handedOnSignals);
}

bool endsByDefault(int signal) {
    return among(signal, otherEndingSignals) || (signal >= SIGRTMIN && signal <= SIGRTMAX);
}

// A pass-on begins only from holding. Whichever of the pass-on and the end of
// the hold finishes last closes the hold's descriptors and puts the state back
// to none: the end, when the pass-on is done (passedOn); the pass-on, when the
// hold ended while it was still writing (endedWhilePassingOn).
enum class HoldState { none, holding, passingOn, passedOn, endedWhilePassingOn };

// Read by signal handlers: lock-free, so safe in them.
static_assert(std::atomic<HoldState>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

void endWithTheProcess(int signal, siginfo_t* info, void* context);

bool isTheHoldsHandler(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == endWithTheProcess;
}

// The hold on standard error, and the one place its state is kept: the memory
// file, the real standard error's copy, the handlers it replaced and whether
// the end of the process has passed it on. Begun and ended on the main
// thread; passed on from a signal handler, the exit hook or an ending error,
// on any thread.
class StandardErrorHold {
public:
    bool begin();
    // Puts the real standard error back and the handlers the hold took; hands
    // over the memory file, or nothing when the end of the process has passed
    // the hold on (and shown what it held).
    OpenDescriptor end();
    // Async-signal-safe, as is everything below.
    void passOn();
    int realStandardError() const;
    // Puts each saved handler back where the hold's own still stands: one that
    // a library set meanwhile is its own, and stays.
    void giveSignalsBack();
    // Puts back what took the signal before the hold, whatever stands now.
    void giveBack(int signal);
    // Marks the signal as being handed on by this thread; true when it already
    // was, so that the hold's handler has been reached again through the one
    // it handed on to.
    bool reachedAgain(int signal);

private:
    void takeSignals();

    std::atomic<HoldState> state{HoldState::none};
    std::atomic<int> memory{-1};
    std::atomic<int> real{-1};
    // By signal number. Written before the hold's handler is set, so read
    // safely by it.
    struct sigaction previous[NSIG]{};
    std::atomic<bool> taken[NSIG]{};
    // The thread that hands each signal on, 0 for none. Cleared as a hold
    // takes the signals: a program's handler that let the process go on has
    // finished by then.
    std::atomic<pid_t> handingOn[NSIG]{};
};

StandardErrorHold standardErrorHold;

bool StandardErrorHold::begin() {
    // One hold at a time, and none while an earlier one's descriptors are
    // still open. A closed standard error is left closed: the memory file
    // would take its number and stay behind as standard error after the hold.
    if (state.load() != HoldState::none || ::fcntl(STDERR_FILENO, F_GETFD) < 0) {
        return false;
    }
    // In memory, not in a file: nothing is left anywhere if the process ends meanwhile.
    OpenDescriptor file(::memfd_create("library output", MFD_CLOEXEC));
    OpenDescriptor saved(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
    if (!file.valid() || !saved.valid()) {
        return false;
    }
    // Registered once: an exit during a later hold passes that one on.
    static const bool exitWatched = std::atexit(passHeldOutputOn) == 0;
    (void)exitWatched;
    std::fflush(stderr);
    memory = file.release();
    real = saved.release();
    // Known to the end of the process before standard error is moved.
    state = HoldState::holding;
    takeSignals();
    if (!moveDescriptor(memory.load(), STDERR_FILENO)) {
        end();
        return false;
    }
    if (state.load() != HoldState::holding) {
        // Passed on by an end on another thread before standard error was
        // moved: the real one stands for what the end writes.
        moveDescriptor(real.load(), STDERR_FILENO);
    }
    return true;
}

OpenDescriptor StandardErrorHold::end() {
    std::fflush(stderr);
    // Back first: a pass-on that begins meanwhile puts back the same.
    moveDescriptor(real.load(), STDERR_FILENO);
    HoldState was = HoldState::holding;
    if (!state.compare_exchange_strong(was, HoldState::none) && was == HoldState::passingOn) {
        // Fails when the pass-on finished just now: was is then passedOn.
        state.compare_exchange_strong(was, HoldState::endedWhilePassingOn);
    }
    giveSignalsBack();
    if (was == HoldState::passingOn) {
        // A pass-on still writes, on another thread: it closes the
        // descriptors when done.
        return OpenDescriptor();
    }
    // No pass-on can use them now.
    OpenDescriptor held(memory.exchange(-1));
    const OpenDescriptor copy(real.exchange(-1));
    if (was == HoldState::passedOn) {
        // A handler of the program's own let it go on after the pass-on.
        held.reset();
        state = HoldState::none;
    }
    return held;
}

void StandardErrorHold::passOn() {
    HoldState expected = HoldState::holding;
    if (!state.compare_exchange_strong(expected, HoldState::passingOn)) {
        return;
    }
    // The code a signal interrupted may still read errno.
    const int savedErrno = errno;
    const int from = memory.load();
    const int to = real.load();
    // lseek and read, not pread, which is not on the list of what a signal
    // handler may call; the offset no longer matters once the hold is over.
    char buffer[4096];
    std::size_t passed = 0;
    char last = '\n';
    if (::lseek(from, 0, SEEK_SET) == 0) {
        while (passed < heldOutputLimit) {
            const std::size_t wanted =
                heldOutputLimit - passed < sizeof buffer ? heldOutputLimit - passed : sizeof buffer;
            const ssize_t n = ::read(from, buffer, wanted);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0 || !writeAll(to, buffer, static_cast<std::size_t>(n))) {
                break;
            }
            passed += static_cast<std::size_t>(n);
            last = buffer[n - 1];
        }
    }
    if (last != '\n') {
        writeAll(to, "\n", 1);
    }
    if (state.load() == HoldState::passingOn) {
        // Once the hold has ended it has put the real one back itself, and
        // standard error is the program's again.
        moveDescriptor(to, STDERR_FILENO);
    }
    expected = HoldState::passingOn;
    if (!state.compare_exchange_strong(expected, HoldState::passedOn)) {
        // The hold ended meanwhile and left the descriptors to this pass-on.
        ::close(memory.exchange(-1));
        ::close(real.exchange(-1));
        state = HoldState::none;
    }
    errno = savedErrno;
}

int StandardErrorHold::realStandardError() const {
    const HoldState now = state.load();
    return now == HoldState::holding || now == HoldState::passingOn ? real.load() : STDERR_FILENO;
}

void StandardErrorHold::takeSignals() {
    for (int signal = 1; signal < NSIG; ++signal) {
        handingOn[signal] = 0;
        const bool handedOn = isHandedOn(signal);
        if (!handedOn && !endsByDefault(signal)) {
            continue;
        }
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) != 0) {
            continue;
        }
        const bool ours = isTheHoldsHandler(before);
        // An ignored signal ends nothing, nor one of the others that the
        // program handles: either stays as it is.
        if (!ours && (handedOn ? before.sa_handler == SIG_IGN : before.sa_handler != SIG_DFL)) {
            continue;
        }
        if (!ours) {
            // Ours may stand from an earlier hold, put back by a library that
            // had set its own over it; what stood before that stays saved.
            previous[signal] = before;
        }
        struct sigaction handler {};
        handler.sa_sigaction = endWithTheProcess;
        sigemptyset(&handler.sa_mask);
        // On the alternate stack where one is set (the sanitizers set one), so
        // that a stack overflow still reaches it.
        handler.sa_flags = SA_SIGINFO | SA_ONSTACK;
        if (::sigaction(signal, &handler, nullptr) == 0) {
            taken[signal] = true;
        }
    }
}

void StandardErrorHold::giveSignalsBack() {
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!taken[signal].exchange(false)) {
            continue;
        }
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) == 0 && isTheHoldsHandler(now)) {
            ::sigaction(signal, &previous[signal], nullptr);
        }
    }
}

void StandardErrorHold::giveBack(int signal) {
    if (signal > 0 && signal < NSIG) {
        ::sigaction(signal, &previous[signal], nullptr);
    }
}

bool StandardErrorHold::reachedAgain(int signal) {
    const pid_t thread = ::gettid();
    return signal > 0 && signal < NSIG && handingOn[signal].exchange(thread) == thread;
}

bool isFault(int signal, const siginfo_t* info) {
    return (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL) && info != nullptr &&
           info->si_code > 0;
}

// What ours hands on to may lead back to it: a library's handler set over ours
// during one hold hands on to the one it found (ours), and the next hold
// saves that handler as the one before. So each signal handed on is marked
// with the thread handing it on (raised again or retried, it comes back on
// that thread); reached again there, nothing before ours is left to try, and
// the default action ends the process.
void endWithTheProcess(int signal, siginfo_t* info, void*) {
    standardErrorHold.passOn();
    standardErrorHold.giveSignalsBack();
    if (standardErrorHold.reachedAgain(signal)) {
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(signal, &byDefault, nullptr);
    } else {
        // Also when ours was reached through a handler that a library set over
        // it during the hold and that hands on to the one it found: left
        // standing, that handler would only bring the signal back here.
        standardErrorHold.giveBack(signal);
    }
    // A fault comes again as its instruction is retried, to the handler
    // before ours or to the default, with the context of the fault itself
    // (a sanitizer's handler reports where it was). Anything else is raised
    // again; blocked while this runs, it is taken as this returns.
    if (!isFault(signal, info)) {
        ::raise(signal);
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

LibraryOutput::LibraryOutput() : holding(standardErrorHold.begin()) {}

LibraryOutput::~LibraryOutput() {
    release();
}

int LibraryOutput::release() {
    if (!holding) {
        return 0;
    }
    holding = false;
    const OpenDescriptor held = standardErrorHold.end();
    if (!held.valid()) {
        // The end of the process began and has shown them as they were.
        return 0;
    }

    struct stat status {};
    const off_t size = ::fstat(held.get(), &status) == 0 ? status.st_size : 0;
    const off_t limit = static_cast<off_t>(heldOutputLimit);
    const std::string text = readHeld(held.get(), size < limit ? size : limit);

    const std::vector<std::string> lines = nonEmptyLines(text);
    for (const std::string& line : lines) {
        Log::info(line);
    }
    if (size > limit) {
        Log::info("The libraries wrote " + std::to_string(size - limit) + " bytes more, not shown.");
    }
    return static_cast<int>(lines.size());
}

int standardError() {
    return standardErrorHold.realStandardError();
}

void passHeldOutputOn() {
    standardErrorHold.passOn();
}

} // namespace orva
