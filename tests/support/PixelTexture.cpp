/*
 * Makes programmatic textures from pixel vectors and reads a GL texture's level 0 back into bytes.
 */
#include "PixelTexture.h"

#include <GL/glew.h>
#include <cstdlib>
#include <cstring>

unsigned char* mallocCopy(const std::vector<std::uint8_t>& bytes) {
    auto* copy = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

ProgrammaticTexture* pixelTexture(unsigned width, unsigned height, unsigned channels,
                                  const std::vector<std::uint8_t>& pixels) {
    auto* texture = new ProgrammaticTexture(false);
    texture->setSize(width, height, channels);
    // The caller owns the returned texture, still unloaded; its pixels sit in malloc'd storage.
    texture->data = mallocCopy(pixels);
    return texture;
}

std::vector<std::uint8_t> readTexture(const Texture& texture) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(texture.width) * texture.height * texture.channels);
    glBindTexture(GL_TEXTURE_2D, texture.textureId);
    // Pack alignment 1 keeps 1- and 3-channel rows unpadded, matching the buffer's size.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, Texture::formatForChannels(texture.channels), GL_UNSIGNED_BYTE, out.data());
    return out;
}
