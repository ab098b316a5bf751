#include "assets/AssetAudio.h"

#include "assets/AssetSource.h"
#include "audio/OpenAL_SoundSimple.h"
#include "audio/OpenAL_SoundStream.h"
#include "core/JsonUtils.h"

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
    if (stream) {
        sound = new OpenAL_SoundStream(file.c_str(), positional, streamChunkSamples, streamBuffers, category);
    } else {
        sound = new OpenAL_SoundSimple(file.c_str(), positional, false, category);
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
