#pragma once

#include "rendering/PictureReader.h"

#include <memory>

namespace orva {

// JPEG through libjpeg-turbo's public interface, its memory asked of the
// budget. Every picture is read to its end marker: the file ending first, and
// the library's errors and its warnings of missing pixels, refuse it. Bytes
// it passes over between the file's parts (padding or damage: it cannot tell
// which) are remarked on where it warns of them: the first place, with its
// own count. Not all are: its decoder reads up to about 7 bytes past the
// coded data it needs and drops their count, so 1 to 7 stray bytes between
// coded data and the next marker go uncounted, and without a remark when they
// are all there is, as in libjpeg's own tools (its public interface does not
// show them). Its other warnings are dropped. Grey pictures decode to one
// channel, every other kind (YCbCr, RGB, CMYK) to RGB. The kinds libjpeg does
// not decode (a precision but 8 bits, lossless, hierarchical) are refused
// naming the kind, and so is arithmetic coding, which the engine never read;
// a progressive picture is held to a number of scans.
class JpegReader final : public PictureReader {
public:
    // Scans one picture may have: ten make a usual progressive JPEG, and each
    // scan is another pass over the whole picture's coefficients.
    static constexpr int maxScans = 100;

    JpegReader(PictureInput& input, DecodeBudget& budget);
    ~JpegReader() override;
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    bool readHeader(ImageSize& size) override;
    unsigned char* decode() override;

    // The library's state, with what the call-backs need.
    struct Decompressor;

private:
    // The reason for a failure caught from the library.
    void failed();

    DecodeBudget& budget;
    std::unique_ptr<Decompressor> state;
    ImageSize declared;
    bool cmyk = false;
    unsigned char* pixels = nullptr;
};

} // namespace orva
