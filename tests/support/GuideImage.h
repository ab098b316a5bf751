#pragma once

#include <set>
#include <string>
#include <vector>

// Pictures for nine-sliced textures, whose row 0 and column 0 are guides: a
// pixel there whose last byte is 255 marks its column or row.
struct GuideImage {
    int width;
    int height;
    int channels;
    std::vector<unsigned char> pixels; // rows top first, no padding
};

// Distinct content bytes, so a shifted row or column shows; in row 0 and
// column 0 a pixel's last byte is 255 exactly at the marks.
GuideImage guideImage(int width, int height, int channels, const std::set<int>& markedColumns,
                      const std::set<int>& markedRows);

// Writes the image as a PNG file, failing the test when it cannot.
void writePng(const std::string& path, const GuideImage& image);
