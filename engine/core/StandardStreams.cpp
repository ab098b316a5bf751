#include "core/StandardStreams.h"

#include "core/Descriptor.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace orva {

namespace {

enum HoldState { noHold, holding, passedOn };

// Read from signal handlers, on any thread: lock-free atomics only.
std::atomic<int> holdState{noHold};
std::atomic<int> heldMemory{-1};
std::atomic<int> realStandardError{-1};

} // namespace

void repairStandardStreams() {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // The lower numbers are open by now, so the open takes this one;
        // no close-on-exec, as for any standard stream.
        const int opened = ::open("/dev/null", (stream == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY);
        if (opened >= 0 && opened != stream) {
            moveDescriptor(opened, stream);
            ::close(opened);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}

int standardError() {
    const int real = realStandardError.load();
    return real >= 0 ? real : STDERR_FILENO;
}

void beginStandardErrorHold(int memory, int real) {
    heldMemory = memory;
    realStandardError = real;
    holdState = holding;
}

bool endStandardErrorHold() {
    const bool ours = holdState.exchange(noHold) == holding;
    if (ours) {
        moveDescriptor(realStandardError.load(), STDERR_FILENO);
    }
    heldMemory = -1;
    realStandardError = -1;
    return ours;
}

void passHeldOutputOn() {
    int expected = holding;
    if (!holdState.compare_exchange_strong(expected, passedOn)) {
        return;
    }
    // The code a signal interrupted may still read errno.
    const int savedErrno = errno;
    const int memory = heldMemory.load();
    const int real = realStandardError.load();
    // lseek and read, not pread, which is not on the list of what a signal
    // handler may call; the offset no longer matters once the hold is over.
    char buffer[4096];
    std::size_t passed = 0;
    char last = '\n';
    if (::lseek(memory, 0, SEEK_SET) == 0) {
        while (passed < heldOutputLimit) {
            const std::size_t wanted =
                heldOutputLimit - passed < sizeof buffer ? heldOutputLimit - passed : sizeof buffer;
            const ssize_t n = ::read(memory, buffer, wanted);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0 || !writeAll(real, buffer, static_cast<std::size_t>(n))) {
                break;
            }
            passed += static_cast<std::size_t>(n);
            last = buffer[n - 1];
        }
    }
    if (last != '\n') {
        writeAll(real, "\n", 1);
    }
    moveDescriptor(real, STDERR_FILENO);
    errno = savedErrno;
}

} // namespace orva
