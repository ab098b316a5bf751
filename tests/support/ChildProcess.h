#pragma once

#include "LogCapture.h"

#include "core/Log.h"

#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

// A piece of a test run in a child process, so that what it changes of the
// process (its user, its limits) ends with it; what the child logged comes
// back to the test.
struct ChildOutcome {
    int exitCode = -1; // -1 when it did not end by exiting; 1 when an expectation failed in it
    std::vector<LogCapture::Entry> messages;
    std::vector<std::string> texts(Log::Level level) const;
};

ChildOutcome runInChild(const std::function<void()>& body);

// As runInChild, as an ordinary player: when the tests run as root, which
// reads and writes anything, the child first hands the working folder and
// every folder under it to the unprivileged user "nobody" (files keep their
// owner) and becomes that user, without root's groups, so a mode stops it as
// it stops a player.
ChildOutcome runAsPlayer(const std::function<void()>& body);

// How a child that may end the program ended, and what it wrote to standard
// error (which goes through a pipe, so a file-size limit does not cut it).
struct ChildEnd {
    int exitCode = -1; // -1 when it did not end by exiting
    int signal = 0;    // the signal that ended it, if one did
    std::string standardError;
};

// Runs body in a child process that ends when body returns, if not before.
ChildEnd runToTheEnd(const std::function<void()>& body);

bool runningAsRoot();
// Who runAsPlayer runs as: "nobody" under root, this user otherwise.
uid_t playerUser();
gid_t playerGroup();

// Lowers the size of the largest file this process may write, as a full disk
// would: a write past it fails with "File too large" (SIGXFSZ is ignored
// meanwhile). Both are put back when it ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
};
