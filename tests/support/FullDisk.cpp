/*
 * Fakes disk trouble by replacing write at link time. File-scope switches, set by the guards below
 * and cleared by their destructors, decide whether a write to a regular file runs, returns 0,
 * fails with a chosen errno, or fills a byte budget and then fails with ENOSPC. HeldWrite adds a
 * one-shot rendezvous: the wrapper matches the held file by device and inode, signals on one pipe,
 * then blocks on another until the test lets it go.
 */
#include "FullDisk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool full = false;
std::size_t roomLeft = 0;
int writeRefusals = 0;
bool stalling = false;
int stalls = 0;
int writeFailure = 0;
int failedWrites = 0;

// HeldWrite's file, and the pipes its write waits on: it says it has come on
// the first, and waits for a byte on the second.
std::atomic<bool> holdingAWrite{false};
dev_t heldDevice = 0;
ino_t heldInode = 0;
int heldArrived = -1;
int heldGoOn = -1;

} // namespace

// The linker sends the binary's own calls here (--wrap); the system's stays
// reachable as __real_write.
extern "C" {
ssize_t __real_write(int descriptor, const void* bytes, std::size_t size);

ssize_t __wrap_write(int descriptor, const void* bytes, std::size_t size) {
    struct stat status {};
    // The exchange lets only one matching write be held, even when several threads reach here
    // together.
    if (holdingAWrite.load() && size > 0 && ::fstat(descriptor, &status) == 0 && status.st_dev == heldDevice &&
        status.st_ino == heldInode && holdingAWrite.exchange(false)) {
        char byte = 0;
        __real_write(heldArrived, &byte, 1);
        // Retried on EINTR so a signal cannot release the writer early.
        while (::read(heldGoOn, &byte, 1) < 0 && errno == EINTR) {
        }
    }
    if ((!full && !stalling && writeFailure == 0) || size == 0 || ::fstat(descriptor, &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        return __real_write(descriptor, bytes, size);
    }
    // With several guards alive, a set error wins over a stall, and a stall over a full disk.
    if (writeFailure != 0) {
        ++failedWrites;
        errno = writeFailure;
        return -1;
    }
    if (stalling) {
        ++stalls;
        return 0;
    }
    if (roomLeft == 0) {
        ++writeRefusals;
        errno = ENOSPC;
        return -1;
    }
    // Example: roomLeft 10 and size 25 writes 10 bytes and leaves roomLeft 0, so the next write
    // fails with ENOSPC.
    const ssize_t written = __real_write(descriptor, bytes, size < roomLeft ? size : roomLeft);
    if (written > 0) {
        roomLeft -= static_cast<std::size_t>(written);
    }
    return written;
}
}

FullDisk::FullDisk(std::size_t room) {
    full = true;
    roomLeft = room;
    writeRefusals = 0;
}

FullDisk::~FullDisk() {
    full = false;
}

int FullDisk::refused() const {
    return writeRefusals;
}

StalledDisk::StalledDisk() {
    stalling = true;
    stalls = 0;
}

StalledDisk::~StalledDisk() {
    stalling = false;
}

int StalledDisk::stalled() const {
    return stalls;
}

HeldWrite::HeldWrite(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || ::pipe(arrived) != 0 || ::pipe(goOn) != 0) {
        ADD_FAILURE() << "no write can be held";
        return;
    }
    heldDevice = status.st_dev;
    heldInode = status.st_ino;
    heldArrived = arrived[1];
    heldGoOn = goOn[0];
    // Set last, so the wrapper sees the device, inode and pipe ends only once they are all in
    // place.
    holdingAWrite = true;
}

HeldWrite::~HeldWrite() {
    holdingAWrite = false;
    // Releasing here keeps a still-waiting writer from blocking for ever once the guard is gone.
    letGo();
    for (const int end : {arrived[0], arrived[1], goOn[0], goOn[1]}) {
        if (end >= 0) {
            ::close(end);
        }
    }
}

void HeldWrite::awaitWriter() {
    char byte = 0;
    while (::read(arrived[0], &byte, 1) < 0 && errno == EINTR) {
    }
}

void HeldWrite::letGo() {
    if (!letGoAlready && goOn[1] >= 0) {
        letGoAlready = true;
        const char byte = 0;
        __real_write(goOn[1], &byte, 1);
    }
}

FailingDisk::FailingDisk(int error) {
    failedWrites = 0;
    writeFailure = error;
}

FailingDisk::~FailingDisk() {
    writeFailure = 0;
}

int FailingDisk::refused() const {
    return failedWrites;
}
