#include "ScratchFolder.h"
#include "TargetEntries.h"

#include "assets/AssetTextureSampler.h"

#include <json/value.h>

namespace fuzz {

// A texture sampler definition as its entry meets it: read from beside the
// pictures, its rectangle and picture taken, the sampler made and loaded. The
// scratch folder holds no picture, so the load stops before GL.
int fuzzSampler(const std::uint8_t* data, std::size_t size) {
    enterScratchFolder();
    writeScratchFile("assets/textures/fuzz.def", data, size);
    Json::Value entry(Json::objectValue);
    entry["id"] = "fuzz";
    entry["type"] = "textureSampler";
    entry["src"] = "fuzz.def";
    delete AssetTextureSampler::create(entry, nullptr);
    return 0;
}

} // namespace fuzz
