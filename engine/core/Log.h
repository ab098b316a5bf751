#pragma once

#include <functional>
#include <string>

// The engine's three message levels. The shipped program writes nothing;
// an error (or a warning with throwOnWarning) ends the program at once.
class Log {
public:
    enum class Level { Info, Warning, Error };
    using Sink = std::function<void(Level, const std::string&)>;

    static bool throwOnWarning;
    static bool throwOnError;

    static void info(const std::string& message);
    static void warn(const std::string& message);
    static void error(const std::string& message);

    // Tests install a sink to see the texts; pass an empty function to remove it.
    static void setSink(Sink sink);

private:
    static Sink sink;
};

namespace orva {

// Debug drawing of transform indicators.
extern bool drawTransformIndicators;

// Ends the program with a failure status. The text goes to standard error first
// so the player learns why; no clean-up runs.
[[noreturn]] void exitWithError(const std::string& message);

} // namespace orva
