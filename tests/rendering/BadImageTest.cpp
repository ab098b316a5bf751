// Pictures that ask for more than the engine gives a picture: a header that
// declares a huge size, or data that unpacks to more than the header says.
// Each is refused naming the file, and the decoder never holds more than the
// declared size needs. Well-formed pictures of the layouts that need the most
// memory still decode within that budget.

#include "PngFile.h"
#include "ScratchDir.h"

#include "rendering/ImageDecoder.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
    }
}

// A 54-byte BMP header of a 24-bit picture, with no pixels after it.
std::string bmpHeader(std::uint32_t width, std::uint32_t height) {
    std::string file = "BM";
    appendLittleEndian(file, 54, 4); // file size, as far as it goes
    appendLittleEndian(file, 0, 4);
    appendLittleEndian(file, 54, 4); // pixels start
    appendLittleEndian(file, 40, 4); // info header
    appendLittleEndian(file, width, 4);
    appendLittleEndian(file, height, 4);
    appendLittleEndian(file, 1, 2);  // planes
    appendLittleEndian(file, 24, 2); // bits per pixel
    appendLittleEndian(file, 0, 4);  // no compression
    file += std::string(20, '\0');
    return file;
}

// A GIF's signature and screen descriptor, no palette and no frame.
std::string gifHeader(std::uint32_t width, std::uint32_t height) {
    std::string file = "GIF89a";
    appendLittleEndian(file, width, 2);
    appendLittleEndian(file, height, 2);
    file += std::string(3, '\0');
    return file;
}

struct Spoiled {
    const char* what;
    std::string bytes;
    std::string problem; // after "Texture \"uiPanel.png\" could not be loaded: "
};

} // namespace

TEST(BadImageTest, AHeaderDeclaringAHugePictureIsRefusedBeforeAnythingIsDecoded) {
    const std::vector<Spoiled> cases = {
        {"a PNG of 16000 x 16000", pngFile({16000, 16000}, deflatedZeros(4096)),
         "it is 16000 x 16000 pixels, more than the 4096 x 4096 a picture may have."},
        {"a PNG one pixel too wide", pngFile({4097, 1}, deflatedZeros(4096)),
         "it is 4097 x 1 pixels, more than the 4096 x 4096 a picture may have."},
        {"a BMP header of 16000 x 16000 under a PNG's name", bmpHeader(16000, 16000),
         "it is 16000 x 16000 pixels, more than the 4096 x 4096 a picture may have."},
        {"a GIF screen one pixel too high", gifHeader(16, 4097),
         "it is 16 x 4097 pixels, more than the 4096 x 4096 a picture may have."},
    };
    for (const Spoiled& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        scratch.write("uiPanel.png", c.bytes);

        const orva::DecodedImage image = orva::decodeImage("uiPanel.png");

        EXPECT_EQ(image.problem, "Texture \"uiPanel.png\" could not be loaded: " + c.problem);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.peakBytes, 0u) << "the decoder was never started";

        // The scenario's budget reads the same header.
        orva::ImageSize size;
        std::string problem;
        ASSERT_TRUE(orva::readImageSize("uiPanel.png", size, problem)) << problem;
        EXPECT_GT(std::max(size.width, size.height), orva::maxImageSide);
    }
}

TEST(BadImageTest, DataThatUnpacksToMoreThanItsHeaderSaysIsRefusedWithinTheBudget) {
    // 64 MB of zeros deflate to some 64 KB: the decoder would unpack all of it.
    const std::size_t unpacked = std::size_t{64} << 20;
    const std::string zeros = deflatedZeros(unpacked);
    const struct {
        const char* what;
        PngHeader header;
    } cases[] = {
        {"one pixel", {1, 1}},
        {"an RGB picture of 256 x 256", {256, 256, 8, 2}},
        {"an interlaced one of 16 bits", {64, 64, 16, 6, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        const std::string file = pngFile(c.header, zeros);
        scratch.write("bomb.png", file);

        const orva::DecodedImage image = orva::decodeImage("bomb.png");

        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.problem, "Texture \"bomb.png\" could not be loaded: its data unpacks to more than its " +
                                     std::to_string(c.header.width) + " x " + std::to_string(c.header.height) +
                                     " pixels need.");
        // What the header's size needs, the copy of the file and the decoder's
        // tables: a few megabytes at most of the 64 the data unpacks to.
        EXPECT_LT(image.peakBytes, 2 * file.size() + (std::size_t{2} << 20) + 32 * c.header.width * c.header.height);
        std::free(image.pixels);
    }
}

TEST(BadImageTest, WellFormedPicturesOfEveryLayoutDecodeWithinTheirBudget) {
    ScratchDir scratch;
    const unsigned side = 512;
    // The PNG layouts that need the most memory to decode, made byte by byte.
    const struct {
        const char* name;
        PngHeader header;
        unsigned channels;
    } pngs[] = {
        {"rgba16-interlaced.png", {side, side, 16, 6, true}, 4},
        {"rgba8-interlaced.png", {side, side, 8, 6, true}, 4},
        {"grey-alpha16.png", {side, side, 16, 4}, 2},
        {"palette.png", {side, side, 8, 3}, 3},
        {"grey1.png", {side, side, 1, 0, true}, 1},
    };
    std::vector<std::pair<std::string, unsigned>> pictures;
    for (const auto& p : pngs) {
        scratch.write(p.name, pngFile(p.header, deflated(blankImageData(p.header))));
        pictures.emplace_back(p.name, p.channels);
    }
    // The other formats, as the image writer makes them.
    const std::vector<unsigned char> rgb(side * side * 3, 0x80);
    ASSERT_NE(stbi_write_jpg("picture.jpg", side, side, 3, rgb.data(), 90), 0);
    ASSERT_NE(stbi_write_bmp("picture.bmp", side, side, 3, rgb.data()), 0);
    ASSERT_NE(stbi_write_tga("picture.tga", side, side, 3, rgb.data()), 0);
    const std::vector<float> light(side * side * 3, 0.5f);
    ASSERT_NE(stbi_write_hdr("picture.hdr", side, side, 3, light.data()), 0);
    for (const char* name : {"picture.jpg", "picture.bmp", "picture.tga", "picture.hdr"}) {
        pictures.emplace_back(name, 3);
    }
    // The largest picture the game ships.
    pictures.emplace_back(std::string(TOWER_SOURCE_DIR) + "/assets/engine basics/splash-engine.png", 4);

    for (const auto& [name, channels] : pictures) {
        SCOPED_TRACE(name);
        const orva::DecodedImage image = orva::decodeImage(name);
        EXPECT_EQ(image.problem, "");
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.size.channels, channels);
        EXPECT_GT(image.peakBytes, image.size.bytes() - 1) << "the pixels themselves are counted";
        std::free(image.pixels);
    }
}
