#pragma once

#include <ostream>
#include <vector>

// A stretch of a rendered mix: `count` consecutive samples of a ramp file from
// sample `first` on, or silence when `first` is -1 (-2: anything else).
struct Heard {
    int first;
    int count;
    bool operator==(const Heard& other) const { return first == other.first && count == other.count; }
};

std::ostream& operator<<(std::ostream& out, const Heard& heard);

// Splits a mix of ramp files (sample i has the value i + 1, 0 is silence) into stretches.
std::vector<Heard> stretches(const std::vector<float>& mix);

// The samples of the left channel of an interleaved stereo mix.
std::vector<float> leftChannel(const std::vector<float>& mix);
