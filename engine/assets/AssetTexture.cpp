#include "assets/AssetTexture.h"

#include "assets/AssetSource.h"
#include "core/Configuration.h"
#include "core/JsonUtils.h"
#include "rendering/Texture.h"
#include "rendering/Texture_NineSliced.h"

namespace {

const orva::AssetSourceRule textureSource = {"NO_TEXTURE", "assets/textures/", "assets/engine basics/img_zarnel.jpg",
                                             "Loaded texture without a src: Zarnel substitution in effect."};

} // namespace

AssetTexture::AssetTexture(Json::Value json, Scenario* scenario) : Asset(json, scenario) {
    const std::string where = describe();
    const std::string file = orva::resolveAssetSource(json, textureSource, where);
    const bool nineSliced = orva::readBool(json, "nineSliced", false, where);
    const bool mipmaps = orva::readBool(json, "generateMipmaps", orva::config.generateMipmapsDefault, where);
    if (nineSliced) {
        texture = new Texture_NineSliced(file, false, mipmaps);
    } else {
        texture = new Texture(file, true, false, mipmaps);
    }
    weighPicture(*texture, file);
}

// Outright, whatever the count: holders of the texture must not outlive the asset.
AssetTexture::~AssetTexture() {
    delete texture;
}

AssetTexture* AssetTexture::create(Json::Value json, Scenario* scenario) {
    return new AssetTexture(json, scenario);
}

void AssetTexture::load() {
    // Without room the texture stays unloaded, as one that does not decode
    // does, and a later load tries again.
    loadHeld(texture);
}

void AssetTexture::unload() {
    unloadHeld(texture);
}
