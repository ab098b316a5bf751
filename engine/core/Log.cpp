#include "core/Log.h"

#include "core/Descriptor.h"
#include "core/LibraryOutput.h"
#include "core/StringUtils.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>

bool Log::throwOnWarning = false;
bool Log::throwOnError = false;
Log::Sink Log::sink;

namespace {

// Read at every message, so the setting can change while the program runs.
bool shownOnStandardError(Log::Level level) {
    const char* setting = std::getenv("ORVA_LOG");
    const std::string chosen = setting != nullptr ? setting : "";
    if (chosen == "off") {
        return false;
    }
    return level != Log::Level::Info || chosen == "info";
}

const char* levelName(Log::Level level) {
    switch (level) {
    case Log::Level::Info:
        return "info";
    case Log::Level::Warning:
        return "warning";
    case Log::Level::Error:
        break;
    }
    return "error";
}

// One line per message: line ends inside the text (parser and compiler
// reports have them) become " | ", trailing ones are dropped.
std::string oneLine(const std::string& message) {
    std::string line;
    for (const std::string& piece : orva::nonEmptyLines(message)) {
        line += line.empty() ? piece : " | " + piece;
    }
    return line;
}

void writeLine(Log::Level level, const std::string& message) {
    const std::string line = std::string(levelName(level)) + ": " + oneLine(message) + "\n";
    const int descriptor = orva::standardError();
    if (descriptor == STDERR_FILENO) {
        std::fputs(line.c_str(), stderr);
        return;
    }
    // Standard error is held from a library meanwhile: ours go past the hold.
    orva::writeAll(descriptor, line.data(), line.size());
}

void writeToStandardError(Log::Level level, const std::string& message) {
    if (shownOnStandardError(level)) {
        writeLine(level, message);
    }
}

// The reason an ending gives reaches standard error in every setting, led by
// its level like every other message; what a library said while held comes
// first, for it may be why.
[[noreturn]] void endWith(Log::Level level, const std::string& message) {
    orva::passHeldOutputOn();
    writeLine(level, message);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace

namespace orva {
bool drawTransformIndicators = false;

void exitWithError(const std::string& message) {
    endWith(Log::Level::Error, message);
}
} // namespace orva

void Log::setSink(Sink newSink) {
    sink = std::move(newSink);
}

void Log::pass(Level level, const std::string& message, bool fatal) {
    if (sink) {
        sink(level, message);
    } else if (!fatal) {
        // A fatal message's reason is written by endWith, once.
        writeToStandardError(level, message);
    }
    if (fatal) {
        endWith(level, message);
    }
}

void Log::info(const std::string& message) {
    pass(Level::Info, message, false);
}

void Log::warn(const std::string& message) {
    pass(Level::Warning, message, throwOnWarning);
}

void Log::error(const std::string& message) {
    pass(Level::Error, message, throwOnError);
}
