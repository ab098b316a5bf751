#include "assets/AssetTextureSampler.h"

#include "assets/AssetSource.h"
#include "core/Configuration.h"
#include "core/JsonUtils.h"
#include "core/Log.h"
#include "rendering/Texture.h"
#include "rendering/TextureSampler.h"

namespace {

const orva::AssetSourceRule definitionSource = {"NO_TEXTURE", "assets/textures/",
                                                "assets/engine basics/img_zarnel.jpg.def",
                                                "Could not parse texture sampler definition, using zarnel default"};

// A path from the working directory, unlike a "t" that is given.
const char* const defaultImage = "assets/engine basics/img_zarnel.jpg";

// The definition's path up to its last separator; the whole path when it has none.
std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(0, slash);
}

} // namespace

AssetTextureSampler::AssetTextureSampler(Json::Value json, Scenario* scenario) : Asset(json, scenario) {
    const std::string where = describe();
    const std::string file = orva::resolveAssetSource(json, definitionSource, where);
    const bool mipmaps = orva::readBool(json, "generateMipmaps", orva::config.generateMipmapsDefault, where);

    Json::Value definition;
    // A definition that does not parse is an error naming its line and column;
    // were the program to go on, the asset would hold no sampler.
    if (!orva::readJsonFile(file, definition)) {
        return;
    }
    const std::string definitionWhere = where + ", definition \"" + file + "\"";
    if (!definition.isObject()) {
        Log::error(definitionWhere + ": the definition must be a JSON object; the asset has no sampler.");
        return;
    }
    const float u = orva::readFloat(definition, "u", 0.0f, definitionWhere);
    const float v = orva::readFloat(definition, "v", 0.0f, definitionWhere);
    const float w = orva::readFloat(definition, "w", 256.0f, definitionWhere);
    const float h = orva::readFloat(definition, "h", 256.0f, definitionWhere);
    const std::string t = orva::readString(definition, "t", "", definitionWhere);
    const std::string image = t.empty() ? defaultImage : folderOf(file) + "/" + t;

    // Auto-release, so the sampler's release of its one reference deletes the
    // texture with it; "generateMipmaps" decides the mipmaps alone.
    auto* texture = new Texture(image, true, true, mipmaps);
    sampler = new TextureSampler(texture, u, v, w, h);
    // Weighed by its header like a texture's picture, before it is decoded.
    if (weighPicture(*texture, image)) {
        sampler->load();
    }
}

// Outright, whatever the count; the sampler takes its texture with it.
AssetTextureSampler::~AssetTextureSampler() {
    delete sampler;
}

AssetTextureSampler* AssetTextureSampler::create(Json::Value json, Scenario* scenario) {
    return new AssetTextureSampler(json, scenario);
}

void AssetTextureSampler::load() {
    // Its texture takes its share as a texture entry's does.
    loadHeld(sampler);
}

void AssetTextureSampler::unload() {
    unloadHeld(sampler);
}
