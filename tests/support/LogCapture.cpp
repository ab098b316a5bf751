/*
 * Captures Log messages while it lives, saving the throw switches first and restoring them after
 * clearing the sink.
 */
#include "LogCapture.h"

#include <algorithm>

LogCapture::LogCapture() : savedThrowOnWarning(Log::throwOnWarning), savedThrowOnError(Log::throwOnError) {
    // The sink holds this, which is why copying is deleted; the destructor removes it.
    Log::setSink([this](Log::Level level, const std::string& text) { captured.push_back({level, text}); });
}

LogCapture::~LogCapture() {
    Log::setSink({});
    Log::throwOnWarning = savedThrowOnWarning;
    Log::throwOnError = savedThrowOnError;
}

std::vector<std::string> LogCapture::texts(Log::Level level) const {
    std::vector<std::string> result;
    for (const Entry& e : captured) {
        if (e.level == level) {
            result.push_back(e.text);
        }
    }
    return result;
}

bool LogCapture::contains(Log::Level level, const std::string& text) const {
    return std::any_of(captured.begin(), captured.end(),
                       [&](const Entry& e) { return e.level == level && e.text == text; });
}
