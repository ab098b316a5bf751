/*
 * Builds nine-slice test images with guide marks in row 0 and column 0, and saves them as PNG.
 */
#include "GuideImage.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

GuideImage guideImage(int width, int height, int channels, const std::set<int>& markedColumns,
                      const std::set<int>& markedRows) {
    GuideImage image{width, height, channels,
                     std::vector<unsigned char>(static_cast<std::size_t>(width * height * channels))};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Byte i gets (7i + 10) mod 251, so bytes 0, 1, 2 hold 10, 17, 24; as 251 is prime, no 251
        // consecutive bytes repeat.
        image.pixels[i] = static_cast<unsigned char>((i * 7 + 10) % 251);
    }
    auto last = [&](int x, int y) -> unsigned char& {
        return image.pixels[static_cast<std::size_t>((y * width + x) * channels + channels - 1)];
    };
    for (int x = 0; x < width; ++x) {
        last(x, 0) = markedColumns.count(x) != 0 ? 255 : 0;
    }
    for (int y = 0; y < height; ++y) {
        // Column 0 is written after row 0, so pixel (0, 0) follows markedRows.
        last(0, y) = markedRows.count(y) != 0 ? 255 : 0;
    }
    return image;
}

void writePng(const std::string& path, const GuideImage& image) {
    ASSERT_NE(stbi_write_png(path.c_str(), image.width, image.height, image.channels, image.pixels.data(),
                             image.width * image.channels),
              0);
}
