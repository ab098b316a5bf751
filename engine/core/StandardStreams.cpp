#include "core/StandardStreams.h"

#include "core/Descriptor.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace orva {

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

} // namespace orva
