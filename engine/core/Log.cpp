#include "core/Log.h"

#include <cstdio>
#include <cstdlib>

bool Log::throwOnWarning = false;
bool Log::throwOnError = false;
Log::Sink Log::sink;

namespace orva {
bool drawTransformIndicators = false;

void exitWithError(const std::string& message) {
    std::fputs(message.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}
} // namespace orva

void Log::setSink(Sink newSink) {
    sink = std::move(newSink);
}

void Log::info(const std::string& message) {
    if (sink) {
        sink(Level::Info, message);
    }
}

void Log::warn(const std::string& message) {
    if (sink) {
        sink(Level::Warning, message);
    }
    if (throwOnWarning) {
        orva::exitWithError(message);
    }
}

void Log::error(const std::string& message) {
    if (sink) {
        sink(Level::Error, message);
    }
    if (throwOnError) {
        orva::exitWithError(message);
    }
}
