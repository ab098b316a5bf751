/*
 * Declares LogCapture, which keeps each logged message with its level in arrival order and answers
 * queries by level or exact text.
 */
#pragma once

#include "core/Log.h"

#include <string>
#include <vector>

// Records every message passed to Log while it lives; restores the switches.
class LogCapture {
public:
    struct Entry {
        Log::Level level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& entries() const { return captured; }
    std::vector<std::string> texts(Log::Level level) const;
    bool contains(Log::Level level, const std::string& text) const;
    void clear() { captured.clear(); }

private:
    std::vector<Entry> captured;
    // Log's switches as they were at construction; tests may change them, and the destructor puts
    // them back.
    bool savedThrowOnWarning;
    bool savedThrowOnError;
};
