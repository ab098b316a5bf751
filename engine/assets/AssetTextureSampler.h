#pragma once

#include "assets/Asset.h"

class TextureSampler;

// A rectangle of an image, described by a small JSON definition file.
class AssetTextureSampler : public Asset {
public:
    // Owned; null when the definition did not parse. Loaded from construction on.
    TextureSampler* sampler = nullptr;

    AssetTextureSampler(Json::Value json, Scenario* scenario);
    ~AssetTextureSampler() override;

    static AssetTextureSampler* create(Json::Value json, Scenario* scenario);

    void load() override;
    void unload() override;

    // The sampler's picture, decoded when the asset is made.
    std::uint64_t pictureBytes() const override;
};
