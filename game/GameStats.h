#pragma once

#include <json/value.h>
#include <string>
#include <vector>

// Single-precision machine epsilon: stats and amounts no larger count as none.
constexpr float statEpsilon = 1.1920929e-7f;

// The game's tuning numbers, read once from a JSON file of nested objects and
// looked up again by dotted path at every use.
class GameStats {
public:
    // Null when the file did not parse.
    Json::Value stats;

    // Every tuning number the game reads, with the values it accepts
    // (inclusive): beyond them the game would hang, run out of memory, make a
    // trip every frame or play on with numbers that mean nothing.
    struct Range {
        const char* path;
        double min;
        double max;
    };
    static const std::vector<Range>& ranges();

    // A file that parses is checked at once against ranges(): a number that is
    // missing, not a number or outside its range is an error naming the file
    // and the key, which refuses the file (errors end the game).
    explicit GameStats(const std::string& path = "assets/stats.json");

    // The number at a path such as "tickMultipliers.food": null reads as 0 and
    // booleans as 1 and 0. A missing key is the error "stat doesn't exist" and
    // reads as 0; so is anything that is not a number where one is wanted.
    float getStat(const std::string& path) const;

private:
    void checkRanges(const std::string& file) const;
};
