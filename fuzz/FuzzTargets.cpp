#include "FuzzTargets.h"

#include "TargetEntries.h"

#include "core/Log.h"

namespace fuzz {

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"picture", fuzzPicture},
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
    Log::throwOnError = false;
    Log::throwOnWarning = false;
    Log::setSink([](Log::Level, const std::string&) {});
}

} // namespace fuzz
