#pragma once

#include "rendering/Texture.h"

// A texture whose pixels come from the program. The creator fills the sizes and
// a malloc'd data buffer, which the texture then owns, before loading it.
class ProgrammaticTexture : public Texture {
public:
    explicit ProgrammaticTexture(bool useMipmaps);

    void load() override;
    // Takes ownership of data and makes a new GL texture from it.
    virtual void setTextureData(unsigned char* data);
};
