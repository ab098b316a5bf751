#pragma once

#include "rendering/PictureReader.h"

struct png_struct_def;
struct png_info_def;

namespace orva {

// PNG through libpng, held to the engine's side cap and to the budget, and
// told to skip every chunk but the header, palette, transparency and pixels:
// palettes and low bit depths expanded, transparency made alpha, 16 bits cut
// to 8, as the engine's textures take them.
class PngReader final : public PictureReader {
public:
    PngReader(PictureInput& input, DecodeBudget& budget);
    ~PngReader() override;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool readHeader(ImageSize& size) override;
    unsigned char* decode() override;

    // libpng's calls back.
    static void onError(png_struct_def* png, const char* message);
    static void readInto(png_struct_def* png, unsigned char* data, std::size_t length);

private:
    PictureInput& input;
    DecodeBudget& budget;
    png_struct_def* png = nullptr;
    png_info_def* info = nullptr;
    ImageSize declared;
    unsigned char* pixels = nullptr;
    unsigned char** rows = nullptr;
    // What libpng said when it gave up.
    std::string said;
};

} // namespace orva
