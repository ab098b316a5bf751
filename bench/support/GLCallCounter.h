#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Counts the calls the engine makes into the GL entry points it draws with.
// The entry points GLEW reaches through pointers are swapped for counting ones
// while counting; the few the program links directly (GL 1.1) are defined in
// this program and pass every call on, counting it only while counting.
// Needs a current context with GLEW initialised; one thread.
class GLCallCounter {
public:
    // Zeroes the counts and counts from now on.
    static void begin();
    // Stops counting; the counts stay readable.
    static void end();

    static std::uint64_t total();
    static std::uint64_t count(const std::string& function);
    // Every function called at least once, with its count, in a fixed order.
    static std::vector<std::pair<std::string, std::uint64_t>> calls();
};
