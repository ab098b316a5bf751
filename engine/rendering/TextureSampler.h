#pragma once

#include "core/NodeResource.h"

class Texture;

// A rectangle of a texture, such as one cell of a sprite sheet. Holds one
// counted reference to its texture, so the texture outlives every sampler.
class TextureSampler : public virtual NodeResource {
public:
    Texture* texture;
    // Size and origin of the rectangle, in pixels of the texture.
    float width;
    float height;
    float u;
    float v;
    // The texture's own auto-release switch as it was when the sampler was made.
    bool textureAutoRelease;

    TextureSampler(Texture* texture, float u, float v, float width, float height);
    TextureSampler(const TextureSampler&) = delete;
    TextureSampler& operator=(const TextureSampler&) = delete;
    ~TextureSampler() override;

    void load() override;
    void unload() override;
};
