/*
 * Takes an exclusive flock on a shared lock file under TOWER_TEST_TMP for the object's lifetime,
 * blocking until other test processes release it.
 */
#include "XServerTurn.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

XServerTurn::XServerTurn() {
    std::filesystem::create_directories(TOWER_TEST_TMP);
    fd = open(TOWER_TEST_TMP "/x-server.lock", O_CREAT | O_RDWR, 0644);
    // LOCK_EX waits for the turn; on failure the test is marked failed and the object is built
    // anyway.
    if (fd < 0 || flock(fd, LOCK_EX) != 0) {
        ADD_FAILURE() << "no turn on the X server";
    }
}

XServerTurn::~XServerTurn() {
    if (fd >= 0) {
        close(fd); // releases the lock
    }
}
