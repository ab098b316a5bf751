#pragma once

#include "assets/Asset.h"

class Texture;

// An image texture, nine-sliced when the entry asks for it.
class AssetTexture : public Asset {
public:
    // Owned; loaded only by the asset's load.
    Texture* texture = nullptr;

    AssetTexture(Json::Value json, Scenario* scenario);
    ~AssetTexture() override;

    static AssetTexture* create(Json::Value json, Scenario* scenario);

    void load() override;
    void unload() override;
};
