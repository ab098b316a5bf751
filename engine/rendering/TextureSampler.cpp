/*
 * A sampler keeps its texture alive with one counted reference from construction to destruction,
 * and passes load and unload on to that texture before marking its own state.
 */
#include "rendering/TextureSampler.h"

#include "rendering/Texture.h"

TextureSampler::TextureSampler(Texture* texture, float u, float v, float width, float height)
    : NodeResource(true), texture(texture), width(width), height(height), u(u), v(v),
      textureAutoRelease(texture->autoRelease) {
    texture->incrementReferenceCount();
}

TextureSampler::~TextureSampler() {
    texture->decrementAndDelete();
}

void TextureSampler::load() {
    texture->load();
    NodeLoadable::load();
}

void TextureSampler::unload() {
    texture->unload();
    NodeLoadable::unload();
}
