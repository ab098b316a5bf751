#include "assets/AssetAudio.h"

#include "assets/AssetSource.h"
#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_SoundSimple.h"
#include "audio/OpenAL_SoundStream.h"
#include "audio/OpenAL_Source.h"
#include "core/JsonUtils.h"

#include <algorithm>
#include <cstdint>

namespace {

const orva::AssetSourceRule audioSource = {"NO_AUDIO", "assets/audio/", "assets/engine basics/SCENE.ogg",
                                           "Loaded audio without a src: SCENE substitution in effect."};

// A tenth of a second of 44.1 kHz mono per chunk.
constexpr int streamChunkSamples = 4410;
constexpr int streamBuffers = 4;

} // namespace

AssetAudio::AssetAudio(Json::Value json, Scenario* scenario) : Asset(json, scenario) {
    const std::string where = describe();
    const std::string file = orva::resolveAssetSource(json, audioSource, where);
    const bool stream = orva::readBool(json, "stream", false, where);
    const bool positional = orva::readBool(json, "positional", false, where);
    const std::string category = orva::readString(json, "category", "other", where);
    // Decoded whole here, so held to what the game's assets may still hold,
    // each sample twice (its own and OpenAL's copy): a file past that is not
    // decoded (or stops as it passes) and plays silent.
    const std::uint64_t left = share.of().left();
    const long long allowed = static_cast<long long>(std::min<std::uint64_t>(
        left / (OpenAL_Buffer::bytesPerSample * OpenAL_Buffer::copiesHeld), OpenAL_Buffer::maxSamples));
    if (stream) {
        sound = new OpenAL_SoundStream(file.c_str(), positional, streamChunkSamples, streamBuffers, category,
                                       allowed);
    } else {
        sound = new OpenAL_SoundSimple(file.c_str(), positional, false, category, allowed);
    }
    const OpenAL_Buffer* decoded = sound->source->buffer;
    const Holding holding{"sound", file, "it plays silent. Use fewer or shorter sounds.", false};
    if (!decoded->pastAllowance) {
        // Within what was left, so it fits.
        share.set(decoded->heldBytes());
    } else if (decoded->neededSamples > 0) {
        reportPastBudget(share.of(), static_cast<std::uint64_t>(decoded->neededSamples) *
                                         OpenAL_Buffer::bytesPerSample * OpenAL_Buffer::copiesHeld,
                         holding);
    } else {
        reportPastBudgetLeft(share.of(), left, holding);
    }
}

// Outright, whatever the count: holders of the sound must not outlive the asset.
AssetAudio::~AssetAudio() {
    delete sound;
}

AssetAudio* AssetAudio::create(Json::Value json, Scenario* scenario) {
    return new AssetAudio(json, scenario);
}

void AssetAudio::load() {
    loadHeld(sound);
}

void AssetAudio::unload() {
    unloadHeld(sound);
}
