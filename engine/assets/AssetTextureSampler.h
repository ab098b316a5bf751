#pragma once

#include "assets/Asset.h"

class TextureSampler;

// A rectangle of an image, described by a small JSON definition file.
class AssetTextureSampler : public Asset {
public:
    // Owned; null when the definition did not parse. Loaded from construction
    // on, unless its picture refused the entry.
    TextureSampler* sampler = nullptr;

    AssetTextureSampler(Json::Value json, Scenario* scenario);
    ~AssetTextureSampler() override;

    static AssetTextureSampler* create(Json::Value json, Scenario* scenario);

    void load() override;
    void unload() override;
};
