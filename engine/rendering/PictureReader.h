#pragma once

#include "rendering/ImageDecoder.h"
#include "rendering/PictureFormat.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orva {

class DecodeBudget;
class PictureInput;

// One picture file read by the decoder of its format: the header first, then,
// when the engine takes what it declares, the pixels. Every block the decoder
// holds is asked of the budget.
class PictureReader {
public:
    virtual ~PictureReader() = default;

    // What the header declares, the channels as decoded. False when it is no
    // picture of the format (problem() says why); the sides are still filled
    // when the header got as far as them, so that a huge size can be named.
    virtual bool readHeader(ImageSize& size) = 0;
    // The fewest bytes a file with this header can have, for the formats that
    // store their pixels as they are (or run-length coded); 0 for the others.
    virtual std::uint64_t leastFileBytes() const { return 0; }
    // Rows of width * channels bytes, first row first, from the C allocator;
    // null, with problem() set, when the decode failed.
    virtual unsigned char* decode() = 0;

    // To follow "could not be loaded: ".
    const std::string& problem() const { return why; }
    // What the decoder said it passed over in the file (bytes between its
    // parts), to follow "Texture \"path\": ". Only a decode that returned
    // pixels sets it, and only the JPEG reader has any; empty when the
    // decoder said nothing of the kind, which need not mean it passed over
    // nothing (see JpegReader).
    const std::string& remark() const { return passedOver; }

protected:
    // The problem of damaged data, with what the decoder said of it.
    void damaged(const char* format, const char* decoder, const std::string& said);

    std::string why;
    std::string passedOver;
};

// Null for the formats the engine does not read.
std::unique_ptr<PictureReader> makePictureReader(PictureFormat format, PictureInput& input, DecodeBudget& budget);

} // namespace orva
