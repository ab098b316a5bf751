#pragma once

#include "rendering/PictureReader.h"

namespace orva {

// BMP and TGA through stb_image, compiled here with those two readers only
// and with the budget as its allocator. Both store their pixels as they are
// (or run-length coded), so the header says how long the file must be, and a
// file that ends before its pixels do is refused rather than filled with black.
class StbPictureReader final : public PictureReader {
public:
    StbPictureReader(PictureFormat format, PictureInput& input, DecodeBudget& budget);

    bool readHeader(ImageSize& size) override;
    std::uint64_t leastFileBytes() const override { return least; }
    unsigned char* decode() override;

private:
    // The sides and the least length, from the format's own header.
    void readSides(ImageSize& size);

    PictureFormat format;
    PictureInput& input;
    DecodeBudget& budget;
    ImageSize declared;
    std::uint64_t least = 0;
};

} // namespace orva
