#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

PrivateXServer::PrivateXServer(const std::string& screen) {
    if (const char* display = std::getenv("DISPLAY")) {
        hadDisplay = true;
        previousDisplay = display;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe for the private X server";
        return;
    }
    server = fork();
    if (server == 0) {
        // Xvfb writes its display number to the descriptor it is given.
        if (pipeEnds[1] != 3) {
            dup2(pipeEnds[1], 3); // replaces the read end when that was 3
            close(pipeEnds[1]);
        }
        if (pipeEnds[0] != 3) {
            close(pipeEnds[0]);
        }
        // Its notes on the display numbers it tried are no test's output.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    if (server < 0) {
        close(pipeEnds[0]);
        ADD_FAILURE() << "the private X server could not be started";
        return;
    }
    std::string number;
    pollfd ready{pipeEnds[0], POLLIN, 0};
    // Bounded: a server that never answers fails the test instead of hanging it.
    while (poll(&ready, 1, 20000) == 1) {
        char c = 0;
        if (read(pipeEnds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(pipeEnds[0]);
    if (number.empty()) {
        ADD_FAILURE() << "the private X server gave no display";
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        server = -1;
        return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

PrivateXServer::~PrivateXServer() {
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    if (hadDisplay) {
        setenv("DISPLAY", previousDisplay.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}
