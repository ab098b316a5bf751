/*
 * Runs test bodies in forked children and carries their results back through a pipe.
 * forkWithChannel makes the child and the pipe. run captures the child's log and packs it into
 * bytes, which the parent unpacks into a ChildOutcome. runToTheEnd instead routes the child's
 * standard error into the pipe and reports how the child ended. In both, the parent drains the
 * pipe before waitpid. The file also picks the player account and lowers and restores the
 * file-size limit.
 */
#include "ChildProcess.h"

#include "core/Descriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child process with a pipe from it to this one: the child keeps the write
// end (channel[1]), this process the read end (channel[0]). -1, after a
// failure, when either could not be made.
pid_t forkWithChannel(int (&channel)[2]) {
    // On failure no descriptor is left open and the test is marked failed.
    if (::pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe for the child";
        return -1;
    }
    // What waits in the buffer would otherwise be written twice.
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "no child process";
        ::close(channel[0]);
        ::close(channel[1]);
        return -1;
    }
    ::close(child == 0 ? channel[0] : channel[1]);
    return child;
}

// Everything the other end writes until it closes; the descriptor is closed.
std::string readAll(int descriptor) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        // An interrupted read is retried. Any other error, or end of file, ends the loop.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(descriptor);
    return bytes;
}

// Each message as its level's letter, its length in eight bytes and its text.
std::string packed(const std::vector<LogCapture::Entry>& messages) {
    std::string bytes;
    for (const LogCapture::Entry& m : messages) {
        // Any level other than Error or Warning is packed as 'i' and so comes back as Info.
        bytes += m.level == Log::Level::Error ? 'e' : m.level == Log::Level::Warning ? 'w' : 'i';
        std::uint64_t size = m.text.size();
        // The length is copied in host byte order, which unpacked reads back the same way in the
        // parent.
        bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
        bytes += m.text;
    }
    return bytes;
}

std::vector<LogCapture::Entry> unpacked(const std::string& bytes) {
    std::vector<LogCapture::Entry> messages;
    std::size_t at = 0;
    // Stops when fewer than nine bytes (a letter plus a length) remain, so a partial trailing
    // header is dropped. substr clamps a text cut short.
    while (at + 1 + sizeof(std::uint64_t) <= bytes.size()) {
        const char level = bytes[at++];
        std::uint64_t size = 0;
        bytes.copy(reinterpret_cast<char*>(&size), sizeof size, at);
        at += sizeof size;
        messages.push_back({level == 'e' ? Log::Level::Error : level == 'w' ? Log::Level::Warning : Log::Level::Info,
                            bytes.substr(at, static_cast<std::size_t>(size))});
        at += static_cast<std::size_t>(size);
    }
    return messages;
}

ChildOutcome run(const std::function<void()>& body, bool asPlayer) {
    int channel[2];
    const pid_t child = forkWithChannel(channel);
    if (child < 0) {
        return {};
    }
    if (child == 0) {
        // Taken before body runs, so exit code 1 reports only failures added in the child, not
        // ones the test already had.
        const bool failedBefore = testing::Test::HasFailure();
        if (asPlayer && runningAsRoot()) {
            namespace fs = std::filesystem;
            std::error_code error;
            // The working folder and every directory under it, not following symlinks, go to the
            // player. A failed chown or iteration error fails the whole handover.
            bool handed = ::chown(".", playerUser(), playerGroup()) == 0;
            for (fs::recursive_directory_iterator entry(".", error), end; !error && entry != end;
                 entry.increment(error)) {
                if (entry->symlink_status(error).type() == fs::file_type::directory) {
                    handed = handed && ::chown(entry->path().c_str(), playerUser(), playerGroup()) == 0;
                }
            }
            // Groups are dropped and the group set before setuid, as after it the process could no
            // longer change them. Any failure exits with 3.
            if (!handed || error || ::setgroups(0, nullptr) != 0 || ::setgid(playerGroup()) != 0 ||
                ::setuid(playerUser()) != 0) {
                std::_Exit(3);
            }
            // A changed user makes the process undumpable, which keeps the
            // sanitizers from reading their own /proc files.
            ::prctl(PR_SET_DUMPABLE, 1);
        }
        std::string bytes;
        {
            // The capture spans only body, and its entries are packed before it is destroyed.
            LogCapture log;
            body();
            bytes = packed(log.entries());
        }
        const bool sent = orva::writeAll(channel[1], bytes.data(), bytes.size());
        // Exit code 2 means the log could not be sent, 1 a new expectation failure, and 0 neither.
        std::_Exit(!sent ? 2 : testing::Test::HasFailure() && !failedBefore ? 1 : 0);
    }
    // Reads until the child's end closes, before waiting, so a child filling the pipe cannot block
    // against waitpid.
    const std::string bytes = readAll(channel[0]);
    ChildOutcome outcome;
    int status = 0;
    // exitCode stays -1 if waitpid fails or the child did not exit normally.
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    outcome.messages = unpacked(bytes);
    return outcome;
}

struct Account {
    uid_t user;
    gid_t group;
};

// "nobody", or the number it has nearly everywhere.
Account nobody() {
    // Looked up on the first call only and reused for the rest of the process, for both user and
    // group.
    static const Account account = [] {
        const passwd* entry = ::getpwnam("nobody");
        return entry != nullptr ? Account{entry->pw_uid, entry->pw_gid} : Account{65534, 65534};
    }();
    return account;
}

} // namespace

std::vector<std::string> ChildOutcome::texts(Log::Level level) const {
    std::vector<std::string> result;
    for (const LogCapture::Entry& m : messages) {
        if (m.level == level) {
            result.push_back(m.text);
        }
    }
    return result;
}

ChildOutcome runInChild(const std::function<void()>& body) {
    return run(body, false);
}

ChildOutcome runAsPlayer(const std::function<void()>& body) {
    return run(body, true);
}

ChildEnd runToTheEnd(const std::function<void()>& body) {
    int channel[2];
    const pid_t child = forkWithChannel(channel);
    if (child < 0) {
        return {};
    }
    if (child == 0) {
        ::dup2(channel[1], STDERR_FILENO);
        body();
        std::fflush(stderr);
        std::_Exit(0);
    }
    ChildEnd end;
    end.standardError = readAll(channel[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child) {
        // A signalled child gets exitCode -1 and its signal number. A normal exit gets signal 0.
        end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return end;
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

uid_t playerUser() {
    // Without root, the player is simply the current effective user, since run skips the switch
    // then.
    if (!runningAsRoot()) {
        return ::geteuid();
    }
    return nobody().user;
}

gid_t playerGroup() {
    if (!runningAsRoot()) {
        return ::getegid();
    }
    return nobody().group;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved);
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lowered = {bytes, saved.rlim_max};
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
}
