#include "rendering/ProgrammaticTexture.h"

#include <cstdlib>

ProgrammaticTexture::ProgrammaticTexture(bool useMipmaps) : NodeResource(true), Texture("", true, true, useMipmaps) {}

void ProgrammaticTexture::load() {
    if (!loaded) {
        genTextures();
    }
    NodeLoadable::load();
}

void ProgrammaticTexture::setTextureData(unsigned char* newData) {
    // The texture owns its buffer, so a replaced one would otherwise be lost;
    // handing the same buffer back (edited in place) only re-uploads it.
    if (newData != data) {
        std::free(data);
        data = newData;
    }
    unload();
    load();
}
