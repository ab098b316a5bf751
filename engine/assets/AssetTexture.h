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

    // From the picture's header, read when the asset is made; a nine-sliced
    // texture keeps a second copy in its patches.
    std::uint64_t pictureBytes() const override { return declaredBytes; }

private:
    std::uint64_t declaredBytes = 0;
};
