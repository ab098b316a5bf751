/*
 * Formats the message for damaged data and maps a format to the reader that decodes it.
 */
#include "rendering/PictureReader.h"

#include "rendering/JpegReader.h"
#include "rendering/PngReader.h"
#include "rendering/StbPictureReader.h"

namespace orva {

// For PNG and libpng this reads: its PNG data is damaged (libpng: "..."), then the hint to save
// again.
void PictureReader::damaged(const char* format, const char* decoder, const std::string& said) {
    why = std::string("its ") + format + " data is damaged (" + decoder + ": \"" + said +
          "\"); save it again from a picture editor.";
}

std::unique_ptr<PictureReader> makePictureReader(PictureFormat format, PictureInput& input, DecodeBudget& budget) {
    switch (format) {
    case PictureFormat::Png:
        return std::make_unique<PngReader>(input, budget);
    case PictureFormat::Jpeg:
        return std::make_unique<JpegReader>(input, budget);
    case PictureFormat::Bmp:
    case PictureFormat::Tga:
        return std::make_unique<StbPictureReader>(format, input, budget);
    // Every other format, Unknown included, gets null.
    default:
        return nullptr;
    }
}

} // namespace orva
