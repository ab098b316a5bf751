#pragma once

// Every test process shares the X server's one pointer and its keyboard focus,
// which a new visible window takes; tests that open one take turns through a
// file lock. Death tests must not hold it: their child re-runs the test body
// while the parent waits.
class XServerTurn {
public:
    XServerTurn();
    ~XServerTurn();
    XServerTurn(const XServerTurn&) = delete;
    XServerTurn& operator=(const XServerTurn&) = delete;

private:
    int fd = -1;
};
