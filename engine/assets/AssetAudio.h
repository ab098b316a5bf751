#pragma once

#include "assets/Asset.h"

class OpenAL_Sound;

// A sound, simple or streamed.
class AssetAudio : public Asset {
public:
    // Owned: an OpenAL_SoundSimple or an OpenAL_SoundStream.
    OpenAL_Sound* sound = nullptr;

    AssetAudio(Json::Value json, Scenario* scenario);
    ~AssetAudio() override;

    static AssetAudio* create(Json::Value json, Scenario* scenario);

    void load() override;
    void unload() override;

    // What its decoded samples take: a stream holds them all too.
    std::uint64_t soundBytes() const override;
};
