// Each format the engine reads decodes to the file's own channels at 8 bits,
// first row first, whatever its layout: palettes expanded, transparency made
// alpha, 16 bits cut to their high byte, bottom-up rows turned. The shipped
// pictures decode to the pixels the system's stb library makes of them.

#include "JpegFile.h"
#include "PictureFiles.h"
#include "PngFile.h"
#include "ScratchDir.h"

#include "rendering/ImageDecoder.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Sample = std::function<unsigned(unsigned x, unsigned y, unsigned channel)>;

// Decodes through both entries and checks they agree on the size.
std::vector<unsigned char> decodedPixels(const std::string& file, orva::ImageSize& size) {
    // The size is read from the header alone, then the file is decoded in full, and every figure
    // of the two must agree, so a format whose header states a different size or channel count
    // from what it decodes to fails here.
    orva::ImageSize declared;
    std::string problem;
    EXPECT_TRUE(orva::readImageSize(file, declared, problem)) << problem;
    const orva::DecodedImage image = orva::decodeImage(file);
    EXPECT_EQ(image.problem, "");
    // A failed decode returns an empty vector and leaves size as the caller made it, so the
    // caller's channel and length assertions report the failure instead of reading pixels.
    if (image.pixels == nullptr) {
        return {};
    }
    size = image.size;
    EXPECT_EQ(declared.width, size.width);
    EXPECT_EQ(declared.height, size.height);
    EXPECT_EQ(declared.channels, size.channels) << "the header weighs what the decode makes";
    // It copies exactly size.bytes() from the decoder's buffer and then frees that buffer with
    // std::free, so the caller owns only the copy.
    std::vector<unsigned char> pixels(image.pixels, image.pixels + size.bytes());
    std::free(image.pixels);
    return pixels;
}

// A palette of distinct colours, and alpha for its first entries.
std::string paletteColours(unsigned entries) {
    std::string palette;
    for (unsigned i = 0; i < entries; ++i) {
        // Entry i is the three bytes (i, 255 - i, i * 7), each cut to a char, so entry 3 is (3,
        // 252, 21) and entry 40 wraps 280 to 24.
        palette += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 7)};
    }
    return palette;
}

} // namespace

TEST(PictureFormatTest, PngLayoutsDecodeToTheirOwnChannelsAtEightBits) {
    const unsigned w = 13;
    const unsigned h = 7;
    // sample gives each stored value at the file's own bit depth, and decoded gives the 8-bit
    // value expected after decoding, so one case sets out the whole mapping for its layout.
    const struct {
        const char* what;
        PngHeader header;
        Sample sample;      // stored
        unsigned channels;  // decoded
        Sample decoded;     // channel c of pixel (x, y), decoded
    } cases[] = {
        {"grey of 1 bit, interlaced", {w, h, 1, 0, true}, [](unsigned x, unsigned y, unsigned) { return (x ^ y) & 1u; },
         1, [](unsigned x, unsigned y, unsigned) { return (x ^ y) & 1u ? 255u : 0u; }},
        {"grey of 4 bits with a transparent level",
         {w, h, 4, 0, false, "", std::string("\0\5", 2)},
         [](unsigned x, unsigned, unsigned) { return x; }, 2,
         [](unsigned x, unsigned, unsigned c) { return c == 0 ? x * 17 : x == 5 ? 0u : 255u; }},
        {"palette of 2 bits", {w, h, 2, 3, false, paletteColours(4)},
         [](unsigned x, unsigned y, unsigned) { return (x + y) % 4; }, 3,
         [](unsigned x, unsigned y, unsigned c) {
             // The palette entry chosen by each pixel comes back as its three bytes, so pixel (2,
             // 3) has index 1 and decodes to (1, 254, 7).
             const unsigned i = (x + y) % 4;
             return c == 0 ? i : c == 1 ? 255 - i : i * 7;
         }},
        {"palette of 8 bits with alpha for its first entries",
         {w, h, 8, 3, false, paletteColours(256), std::string("\0\x40\x80\xc0", 4)},
         [](unsigned x, unsigned y, unsigned) { return x * 7 + y; }, 4,
         [](unsigned x, unsigned y, unsigned c) {
             // The index reaches at most 12 * 7 + 6 = 90, inside the 256 entries. The four alpha
             // bytes go to entries 0 to 3 as i * 64, and every later entry stays opaque, so pixel
             // (0, 3) has alpha 192. Channel 2 is masked the way the char wrap in paletteColours
             // cuts it.
             const unsigned i = x * 7 + y;
             return c == 0 ? i : c == 1 ? 255 - i : c == 2 ? (i * 7) & 0xffu : i < 4 ? i * 64 : 255u;
         }},
        {"RGB of 16 bits with a transparent colour",
         {w, h, 16, 2, false, "", std::string("\x01\x00\x02\x00\x03\x00", 6)},
         [](unsigned x, unsigned y, unsigned c) { return x == 0 && y == 0 ? (c + 1) << 8 : (x << 12) + y + c; }, 4,
         [](unsigned x, unsigned y, unsigned c) {
             // Only pixel (0, 0) stores the keyed colour, as the 16-bit samples 256, 512 and 768.
             // It decodes to the high bytes 1, 2 and 3 with alpha 0. Every other pixel is opaque,
             // and its high byte is kept, so (3, 2) channel 1 is 12291 >> 8 = 48.
             const bool keyed = x == 0 && y == 0;
             return c == 3 ? (keyed ? 0u : 255u) : keyed ? c + 1 : ((x << 12) + y + c) >> 8;
         }},
        {"RGBA of 16 bits, interlaced", {w, h, 16, 6, true},
         [](unsigned x, unsigned y, unsigned c) { return (x * 4000 + y * 300 + c * 9000) & 0xffffu; }, 4,
         [](unsigned x, unsigned y, unsigned c) { return ((x * 4000 + y * 300 + c * 9000) & 0xffffu) >> 8; }},
        {"grey and alpha", {w, h, 8, 4}, [](unsigned x, unsigned y, unsigned c) { return c == 0 ? x * 19 : y * 30; }, 2,
         [](unsigned x, unsigned y, unsigned c) { return c == 0 ? x * 19 : y * 30; }},
    };
    // Each case writes and decodes its picture inside its own ScratchDir, which lives only for
    // that iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        // The stored samples become raw scanlines, are deflated, and are then wrapped with the
        // case's header, so the file holds exactly what sample gave.
        scratch.write("picture.png", pngFile(c.header, deflated(pngImageData(c.header, c.sample))));

        orva::ImageSize size;
        const std::vector<unsigned char> pixels = decodedPixels("picture.png", size);

        // These are assertions, not expectations, so a wrong channel count or length ends the case
        // before the loop below indexes past the vector.
        ASSERT_EQ(size.channels, c.channels);
        ASSERT_EQ(pixels.size(), std::size_t{w} * h * c.channels);
        for (unsigned y = 0; y < h; ++y) {
            for (unsigned x = 0; x < w; ++x) {
                for (unsigned ch = 0; ch < c.channels; ++ch) {
                    // Pixels are laid out row by row from the first row, with channels
                    // interleaved: at 3 channels, pixel (2, 1) channel 1 sits at (13 + 2) * 3 + 1
                    // = 46.
                    ASSERT_EQ(pixels[(y * w + x) * c.channels + ch], c.decoded(x, y, ch))
                        << "pixel " << x << ", " << y << " channel " << ch;
                }
            }
        }
    }
}

TEST(PictureFormatTest, BmpAndTgaLayoutsDecodeToThePixelsTheyStore) {
    // A picture of odd width (rows padded) and every alpha.
    picturefiles::Picture source{7, 5, 4, {}};
    // Thirty-five pixels of four bytes each, where the alpha i * 5 runs from 0 to 170.
    for (unsigned i = 0; i < 7 * 5; ++i) {
        const auto v = static_cast<unsigned char>(i * 7);
        source.pixels.insert(source.pixels.end(), {v, static_cast<unsigned char>(255 - v),
                                                   static_cast<unsigned char>(v * 3), static_cast<unsigned char>(i * 5)});
    }
    // Each generated file brings the exact decoded picture it should give. The BMP and TGA
    // variants are pooled so that both go through one loop.
    std::vector<picturefiles::PictureFile> files = picturefiles::bmpFiles(source);
    const std::vector<picturefiles::PictureFile> tgas = picturefiles::tgaFiles(source);
    files.insert(files.end(), tgas.begin(), tgas.end());
    for (const picturefiles::PictureFile& file : files) {
        SCOPED_TRACE(file.name);
        ScratchDir scratch;
        scratch.write(file.name, file.bytes);

        orva::ImageSize size;
        const std::vector<unsigned char> pixels = decodedPixels(file.name, size);

        EXPECT_EQ(size.width, file.decoded.width);
        EXPECT_EQ(size.height, file.decoded.height);
        EXPECT_EQ(size.channels, file.decoded.channels);
        // The whole buffer is compared at once, so the row order, the channel order and any
        // dropped row padding must all match.
        EXPECT_EQ(pixels, file.decoded.pixels);
    }
}

TEST(PictureFormatTest, JpegKindsDecodeCloseToWhatTheyWereMadeFrom) {
    const struct {
        const char* what;
        JpegLayout layout;
    } cases[] = {
        {"grey", {40, 24, 1}},
        {"colour, sampled by half", {40, 24, 3}},
        {"colour, progressive", {40, 24, 3, true, 1, 1}},
        {"colour, a scan for each component", {40, 24, 3, false, 2, 2, false, false, JpegInks::AdobeYcck, true}},
        {"CMYK, stored as YCCK", {40, 24, 4}},
        // Only Adobe's marker says the samples are inverted.
        {"CMYK with Adobe's marker", {40, 24, 4, false, 2, 2, false, false, JpegInks::AdobeCmyk}},
        {"CMYK without Adobe's marker", {40, 24, 4, false, 2, 2, false, false, JpegInks::PlainCmyk}},
    };
    // Every layout is encoded by jpegFile, which also returns the pixels it encoded from and the
    // channel count a decode should report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        const JpegPicture picture = jpegFile(c.layout);
        scratch.write("picture.jpg", picture.bytes);

        orva::ImageSize size;
        const std::vector<unsigned char> pixels = decodedPixels("picture.jpg", size);

        ASSERT_EQ(size.channels, picture.channels);
        ASSERT_EQ(pixels.size(), picture.pixels.size());
        // JPEG is lossy, so only the mean per-byte difference is bounded, at under 3 levels.
        EXPECT_LT(meanDifference(pixels.data(), picture.pixels.data(), pixels.size()), 3.0);
    }
}

TEST(PictureFormatTest, ShippedPicturesDecodeAsTheSystemsStbLibraryDecodesThem) {
    std::vector<std::string> files;
    // Every .png and .jpg file under the assets tree of the source directory, found recursively,
    // is checked.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(TOWER_SOURCE_DIR) + "/assets")) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".png" || extension == ".jpg") {
            files.push_back(entry.path().string());
        }
    }
    // The lower bound keeps the test from passing trivially when the walk finds few or no
    // pictures.
    ASSERT_GT(files.size(), 30u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        int w = 0;
        int h = 0;
        int n = 0;
        // A requested channel count of 0 makes stb return the file's own channel count, which the
        // engine's decoder must then equal.
        unsigned char* reference = stbi_load(file.c_str(), &w, &h, &n, 0);
        ASSERT_NE(reference, nullptr);

        const orva::DecodedImage image = orva::decodeImage(file);

        ASSERT_NE(image.pixels, nullptr) << image.problem;
        EXPECT_EQ(image.size.width, static_cast<unsigned>(w));
        EXPECT_EQ(image.size.height, static_cast<unsigned>(h));
        ASSERT_EQ(image.size.channels, static_cast<unsigned>(n));
        const std::size_t bytes = image.size.bytes();
        // PNG is lossless, so the two decoders must agree byte for byte. JPEG files are only held
        // to a mean difference of 0.1.
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0) {
            EXPECT_TRUE(std::equal(image.pixels, image.pixels + bytes, reference));
        } else {
            // Two JPEG decoders round their transforms their own ways.
            EXPECT_LT(meanDifference(image.pixels, reference, bytes), 0.1);
        }
        // Each buffer goes back to the allocator of the library that made it.
        std::free(image.pixels);
        stbi_image_free(reference);
    }
}
