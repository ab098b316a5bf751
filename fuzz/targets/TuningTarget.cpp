#include "MemoryFile.h"
#include "TargetEntries.h"

#include "GameStats.h"

namespace fuzz {

// A tuning file as the main scene meets it: read and checked against the
// ranges, then every tuning number looked up by its path.
int fuzzTuning(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    const GameStats stats(file.path());
    for (const GameStats::Range& range : GameStats::ranges()) {
        stats.getStat(range.path);
    }
    return 0;
}

} // namespace fuzz
