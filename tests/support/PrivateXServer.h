#pragma once

#include <string>
#include <sys/types.h>

// An X server of the test's own (Xvfb, 1920 x 1080 unless the test gives a
// screen such as "700x500x24") for as long as the object
// lives, made the process's display. For tests of focus and pointer: on the
// shared server every window that other tests open in parallel is placed under
// the one pointer and may take the focus. Every test runs in its own process,
// so changing DISPLAY before GLFW starts is enough.
class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& screen = "1920x1080x24");
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool started() const { return server > 0; }

private:
    pid_t server = -1;
    std::string previousDisplay;
    bool hadDisplay = false;
};
