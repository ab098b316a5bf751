#pragma once

#include "assets/Asset.h"
#include "core/Budget.h"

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

private:
    // Its decoded samples and OpenAL's copy: a stream holds them all too.
    orva::BudgetShare share{orva::memoryBudget()};
};
