#pragma once

#include <json/value.h>
#include <string>

// The game's tuning numbers, read once from a JSON file of nested objects and
// looked up again by dotted path at every use.
class GameStats {
public:
    // Null when the file did not parse.
    Json::Value stats;

    explicit GameStats(const std::string& path = "assets/stats.json");

    // The number at a path such as "tickMultipliers.food": null reads as 0 and
    // booleans as 1 and 0. A missing key is the error "stat doesn't exist" and
    // reads as 0; so is anything that is not a number where one is wanted.
    float getStat(const std::string& path) const;
};
