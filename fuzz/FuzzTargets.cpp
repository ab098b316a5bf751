#include "FuzzTargets.h"

#include "TargetEntries.h"

#include "core/Log.h"

#include <cstdlib>

namespace fuzz {

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"sound", fuzzSound},
        {"font", fuzzFont},
        {"settings", fuzzSettings},
        {"scenario", fuzzScenario},
        {"sampler", fuzzSampler},
        {"tuning", fuzzTuning},
        {"picture", fuzzPicture},
        // The picture entry again, from BMP and TGA seeds.
        {"bmp", fuzzPicture},
        {"tga", fuzzPicture},
        {"obj", fuzzObj},
    };
    return all;
}

const Target* findTarget(const std::string& name) {
    for (const Target& target : targets()) {
        if (name == target.name) {
            return &target;
        }
    }
    return nullptr;
}

void quietEngine() {
    // Read by OpenAL when it first opens a device.
    setenv("ALSOFT_DRIVERS", "null", 1);
    Log::throwOnError = false;
    Log::throwOnWarning = false;
    Log::setSink([](Log::Level, const std::string&) {});
}

} // namespace fuzz
