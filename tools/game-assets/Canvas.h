#pragma once

// Small raster toolkit shared by the game's asset generators: colours, an RGBA image with anti-aliased
// shape filling from signed distances, text through FreeType, and PNG output. Everything is deterministic.

#include "Shapes2D.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

inline Rgb operator*(Rgb c, double s) { return {c.r * s, c.g * s, c.b * s}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
// "#rrggbb" to a colour.
Rgb hex(const char* text);

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

double smoothstep(double edge0, double edge1, double x);

// Signed distances in pixels; negative inside.
double circleDistance(Vec2 p, Vec2 centre, double radius);
double boxDistance(Vec2 p, Vec2 min, Vec2 max, double cornerRadius = 0);

// Integer hash noise in [0, 1): the same inputs always give the same value.
double hash01(int x, int y, int seed);
// Smooth value noise with the given period in cells, so that it tiles.
double tiledNoise(double x, double y, int period, int seed);

using Distance = std::function<double(Vec2)>;

class Image {
public:
    int width = 0, height = 0;
    std::vector<Rgba> pixels;

    Image(int width, int height, Rgba fill = {0, 0, 0, 0});

    Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    // Source-over blend of one pixel.
    void blend(int x, int y, Rgb colour, double alpha);
    // Covers a shape (pixel coordinates, y downwards, pixel centres at +0.5) with a colour; the box limits the
    // pixels visited when given.
    void fill(const Distance& shape, Rgb colour, double alpha = 1.0, int x0 = 0, int y0 = 0, int x1 = -1,
              int y1 = -1);
    // A per-pixel painter over a box of pixels: gets the pixel centre, returns the colour and its opacity.
    void paint(int x0, int y0, int x1, int y1, const std::function<Rgba(Vec2)>& painter);
    void drawImage(const Image& other, int x, int y);

    // Writes RGB when every pixel is opaque, RGBA otherwise.
    void writePng(const std::string& path) const;
};

// A FreeType face used to draw text into images.
class TextFace {
public:
    TextFace(FT_Library library, const std::string& file);
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    // Advance width of UTF-8 text at a pixel size.
    double measure(const std::string& text, int pixelSize);
    // Baseline-to-baseline distance at a pixel size.
    double lineHeight(int pixelSize);
    // Draws UTF-8 text with its baseline at y; align 0 left, 0.5 centred, 1 right of x.
    void draw(Image& image, const std::string& text, double x, double y, int pixelSize, Rgb colour,
              double align = 0, double alpha = 1.0);
    // Splits text at spaces into lines no wider than maxWidth.
    std::vector<std::string> wrap(const std::string& text, int pixelSize, double maxWidth);

private:
    FT_Face face = nullptr;
};

std::vector<char32_t> decodeUtf8(const std::string& text);
[[noreturn]] void fail(const std::string& what);

} // namespace art
