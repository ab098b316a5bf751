#pragma once

#include <functional>
#include <string>

// The engine's three message levels. Unless the program installs a sink of its
// own, warnings and errors go to standard error, one line each led by their
// level ("warning: ", "error: "); info messages too when the environment sets
// ORVA_LOG=info, and nothing at all with ORVA_LOG=off. An error (or a warning
// with throwOnWarning) ends the program at once; its reason reaches standard
// error exactly once, whatever ORVA_LOG says.
class Log {
public:
    enum class Level { Info, Warning, Error };
    using Sink = std::function<void(Level, const std::string&)>;

    static bool throwOnWarning;
    static bool throwOnError;

    static void info(const std::string& message);
    static void warn(const std::string& message);
    static void error(const std::string& message);

    // Tests install a sink to see the texts; an empty function brings back
    // the standard-error sink.
    static void setSink(Sink sink);

private:
    static Sink sink;
    static void pass(Level level, const std::string& message, bool fatal);
};

namespace orva {

// Debug drawing of transform indicators.
extern bool drawTransformIndicators;

// Ends the program with a failure status. The text goes to standard error
// first, as an error ("error: ..."), so the player learns why, after what a
// library wrote while standard error was held (LibraryOutput); no clean-up runs.
[[noreturn]] void exitWithError(const std::string& message);

} // namespace orva
