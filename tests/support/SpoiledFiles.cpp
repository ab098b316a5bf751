/*
 * Builds the odd files that file readers are tested against: pipes, folders, sockets, self-looping
 * links, huge sparse files and files the player cannot read. Each table pairs a maker function
 * with the message text a reader is expected to print after the file's name. The tables are
 * function-local statics, built on first call and returned by reference.
 */
#include "SpoiledFiles.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

void makeSparseFile(const std::string& path, off_t size) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(descriptor, 0) << path;
    // Growing a file with ftruncate writes no data, so the whole size is a hole.
    ASSERT_EQ(::ftruncate(descriptor, size), 0) << path;
    ::close(descriptor);
}

void makeFifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

void makeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address supplies the terminating zero, so the path must be shorter than sun_path;
    // copy writes no terminator.
    ASSERT_LT(path.size(), sizeof address.sun_path) << path;
    path.copy(address.sun_path, path.size());
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    // The socket's file stays once the socket is closed.
    EXPECT_EQ(::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    ::close(descriptor);
}

const std::vector<SpoiledFile>& spoiledFiles() {
    // The 5 GB entry's problem text is only the opening of the message, up to where the cap is
    // named. off_t{5} << 30 is 5 × 2^30 bytes.
    static const std::vector<SpoiledFile> kinds = {
        {"a pipe", [](const std::string& p) { makeFifo(p); }, "is a pipe, not a regular file; it was not read."},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         "is a folder, not a regular file; it was not read."},
        {"a sparse file of 5 GB", [](const std::string& p) { makeSparseFile(p, off_t{5} << 30); },
         "is 5.0 GB, more than the "},
    };
    return kinds;
}

const std::vector<SpoiledFile>& unopenableFiles() {
    // The link points to its own file name, relative, so resolving it lands on itself in the same
    // folder.
    static const std::vector<SpoiledFile> kinds = {
        {"a socket", [](const std::string& p) { makeSocket(p); }, "is a socket, not a regular file; it was not read."},
        {"a link that leads round in a loop",
         [](const std::string& p) { std::filesystem::create_symlink(std::filesystem::path(p).filename(), p); },
         "is a link that leads round in a loop (Too many levels of symbolic links); it was not read."},
    };
    return kinds;
}

const SpoiledFile& spoiledFile(const std::string& what) {
    // Linear search by exact text. An unknown name fails the test and falls back to the first
    // kind, so the caller still gets a valid reference.
    for (const SpoiledFile& kind : spoiledFiles()) {
        if (what == kind.what) {
            return kind;
        }
    }
    ADD_FAILURE() << "no spoiled file is " << what;
    return spoiledFiles().front();
}

namespace {

void writeWithMode(const std::string& path, const std::string& content, mode_t mode) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // chmod runs.
    std::ofstream(path, std::ios::binary) << content;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

} // namespace

const char* const unreadableProblem = "could not be opened for reading (Permission denied).";

const std::vector<UnreadableFile>& unreadableFiles() {
    static const std::vector<UnreadableFile> kinds = {
        {"the player's own file of mode 000",
         [](const std::string& p, const std::string& content) {
             writeWithMode(p, content, 0);
             // Mode 000 bars the owner too, so the file is the player's own and still unreadable
             // to the player.
             ASSERT_EQ(::chown(p.c_str(), playerUser(), playerGroup()), 0) << p;
         },
         false},
        // Owned by whoever runs the tests, which under root is not the player.
        {"another user's file of mode 0600",
         [](const std::string& p, const std::string& content) { writeWithMode(p, content, 0600); }, true},
    };
    return kinds;
}
