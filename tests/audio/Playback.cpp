/*
 * Turns a rendered mix into runs of consecutive ramp samples, silence or noise that tests compare
 * with expectations. It also prints those runs in failure messages and picks the left channel out
 * of interleaved stereo.
 */
#include "Playback.h"

#include <cmath>
#include <cstddef>

std::ostream& operator<<(std::ostream& out, const Heard& heard) {
    if (heard.first == -1) {
        return out << "{silence x" << heard.count << "}";
    }
    if (heard.first == -2) {
        return out << "{noise x" << heard.count << "}";
    }
    return out << "{samples " << heard.first << ".." << heard.first + heard.count - 1 << "}";
}

std::vector<Heard> stretches(const std::vector<float>& mix) {
    std::vector<Heard> result;
    for (float value : mix) {
        const bool whole = value >= 0.0f && std::floor(value) == value;
        // A whole value v > 0 is ramp sample v - 1, so 3.0 gives first 2. Both 2.5 and -1.0 are
        // noise.
        const int first = !whole ? -2 : value == 0.0f ? -1 : static_cast<int>(value) - 1;
        if (!result.empty()) {
            Heard& last = result.back();
            // A jump back to sample 0 opens a new run. For example, {1,2,3,0,0,1} gives {0,3},
            // {-1,2}, {0,1}.
            const bool continues = first < 0 ? last.first == first : last.first >= 0 && last.first + last.count == first;
            if (continues) {
                ++last.count;
                continue;
            }
        }
        result.push_back({first, 1});
    }
    return result;
}

std::vector<float> leftChannel(const std::vector<float>& mix) {
    std::vector<float> left;
    for (std::size_t i = 0; i < mix.size(); i += 2) {
        left.push_back(mix[i]);
    }
    return left;
}
