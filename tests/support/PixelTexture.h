#pragma once

#include "rendering/ProgrammaticTexture.h"

#include <cstdint>
#include <vector>

// A malloc'd copy of the bytes, as textures free their pixels with the C allocator.
unsigned char* mallocCopy(const std::vector<std::uint8_t>& bytes);

// An unloaded programmatic texture of these pixels (rows first to last, no padding).
ProgrammaticTexture* pixelTexture(unsigned width, unsigned height, unsigned channels,
                                  const std::vector<std::uint8_t>& pixels);

// The GL texture's level 0, read back tightly packed in the texture's own format.
std::vector<std::uint8_t> readTexture(const Texture& texture);
