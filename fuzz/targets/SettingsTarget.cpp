#include "ScratchFolder.h"
#include "TargetEntries.h"

#include "core/Configuration.h"

namespace fuzz {

// A settings file as start-up meets it, where the game keeps it: read, or
// written with the defaults when it is empty, and every setting taken from it.
int fuzzSettings(const std::uint8_t* data, std::size_t size) {
    enterScratchFolder();
    const char* const path = "data/config.json";
    writeScratchFile(path, data, size);
    orva::Configuration settings;
    settings.load(path);
    return 0;
}

} // namespace fuzz
