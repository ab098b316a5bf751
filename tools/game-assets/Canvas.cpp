/*
 * Implements the raster toolkit: colour parsing, smoothstep, signed distances, hash and tiling
 * value noise, an RGBA image of doubles, PNG output and FreeType text. The drawing calls fill,
 * paint, drawImage and TextFace::draw all end in Image::blend, which clips to the image and
 * composites one pixel, so coverage and opacity always combine in one place. TextFace sets the
 * pixel size on its face before each use, so measure, lineHeight and draw may be mixed at
 * different sizes. Errors go through fail, which prints and ends the process.
 */
#include "Canvas.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace art {

Rgb hex(const char* text) {
    unsigned value = 0;
    // %6x reads up to six hex digits after the '#'; for example "#ff8000" gives red 1, green
    // 128/255 ≈ 0.502 and blue 0.
    if (text[0] != '#' || std::sscanf(text + 1, "%6x", &value) != 1) fail(std::string("bad colour ") + text);
    return {((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0};
}

double smoothstep(double edge0, double edge1, double x) {
    // Maps x onto 0..1 between the edges and clamps it; for example edges 0 and 0.14 with x = 0.07
    // give t = 0.5, and the cubic below returns 0.5.
    double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double circleDistance(Vec2 p, Vec2 centre, double radius) { return length(p - centre) - radius; }

double boxDistance(Vec2 p, Vec2 min, Vec2 max, double r) {
    Vec2 centre = (min + max) * 0.5, half = (max - min) * 0.5;
    // Shrinks the half extents by r so that subtracting r at the end rounds the corners into
    // quarter circles of radius r.
    Vec2 d{std::fabs(p.x - centre.x) - half.x + r, std::fabs(p.y - centre.y) - half.y + r};
    Vec2 outside{std::max(d.x, 0.0), std::max(d.y, 0.0)};
    // Outside, the length of the positive part is the distance to the nearest edge or corner;
    // inside, the larger negative component is the distance to the nearest side. For a box from
    // (0,0) to (2,2) with r = 0 and p = (3,1): d = (1,-1), outside = (1,0), result 1.
    return length(outside) + std::min(std::max(d.x, d.y), 0.0) - r;
}

double hash01(int x, int y, int seed) {
    // Unsigned arithmetic wraps, so any int inputs, negatives included, give a defined hash.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps the low 24 bits and divides by 2^24, so the result lies in [0, 1) and is exact in a
    // double.
    return (h & 0xFFFFFF) / 16777216.0;
}

double tiledNoise(double x, double y, int period, int seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    double fx = x - ix, fy = y - iy;
    auto corner = [&](int cx, int cy) {
        // Wraps corner indices into [0, period) even for negatives: -1 with period 64 gives (-1 +
        // 64) % 64 = 63, so the noise repeats every period cells.
        return hash01(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
    };
    // Fades the cell fractions with the smoothstep cubic so the noise has no creases at cell
    // borders.
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    double top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * sx;
    double bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Every one of the w * h pixels starts as fill; the size_t multiply keeps the pixel count from
// overflowing int.
Image::Image(int w, int h, Rgba fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

// Source-over in straight (not premultiplied) alpha. Pixels outside the image and alpha <= 0 are
// ignored. White at alpha 0.5 over opaque black gives outA 1 and r 0.5; over a transparent pixel
// it gives outA 0.5 and r 1, so the colour stays full and alpha carries the coverage.
void Image::blend(int x, int y, Rgb c, double alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
    Rgba& d = at(x, y);
    double outA = alpha + d.a * (1 - alpha);
    if (outA <= 0) return;
    d.r = (c.r * alpha + d.r * d.a * (1 - alpha)) / outA;
    d.g = (c.g * alpha + d.g * d.a * (1 - alpha)) / outA;
    d.b = (c.b * alpha + d.b * d.a * (1 - alpha)) / outA;
    d.a = outA;
}

// A negative x1 or y1 means the full width or height; the box is then clipped to the image and the
// shape is sampled once at each pixel centre.
void Image::fill(const Distance& shape, Rgb colour, double alpha, int x0, int y0, int x1, int y1) {
    if (x1 < 0) x1 = width;
    if (y1 < 0) y1 = height;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) blend(x, y, colour, alpha * coverage(shape({x + 0.5, y + 0.5})));
}

void Image::paint(int x0, int y0, int x1, int y1, const std::function<Rgba(Vec2)>& painter) {
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
            Rgba c = painter({x + 0.5, y + 0.5});
            blend(x, y, {c.r, c.g, c.b}, c.a);
        }
}

void Image::drawImage(const Image& other, int x, int y) {
    for (int j = 0; j < other.height; ++j)
        for (int i = 0; i < other.width; ++i) {
            const Rgba& s = other.at(i, j);
            blend(x + i, y + j, {s.r, s.g, s.b}, s.a);
        }
}

void Image::writePng(const std::string& path) const {
    // Alpha at or above 0.999 counts as opaque; 0.999 * 255 rounds to 255 anyway, so dropping the
    // channel loses nothing.
    bool opaque = std::all_of(pixels.begin(), pixels.end(), [](const Rgba& p) { return p.a >= 0.999; });
    int channels = opaque ? 3 : 4;
    std::vector<std::uint8_t> bytes(pixels.size() * channels);
    // Clamps to 0..1, then rounds to nearest: 0.5 becomes 127.5 and then 128.
    auto toByte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Rgba& p = pixels[i];
        // Fully transparent pixels keep their colour: filtering at shape edges blends towards it.
        bytes[i * channels + 0] = toByte(p.r);
        bytes[i * channels + 1] = toByte(p.g);
        bytes[i * channels + 2] = toByte(p.b);
        if (channels == 4) bytes[i * channels + 3] = toByte(p.a);
    }
    // This is a global stb setting; 9 asks for the strongest compression.
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png(path.c_str(), width, height, channels, bytes.data(), width * channels))
        fail("cannot write " + path);
}

// The lead byte sets the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three, else four;
// each continuation byte adds six bits. "é" (C3 A9) gives 0x03, then (0x03 << 6) | 0x29 = 0xE9. A
// sequence cut off by the end keeps the bits read so far.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t value = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(value);
        i += extra + 1;
    }
    return out;
}

// Exits with status 1, so callers never continue past a failure.
void fail(const std::string& what) {
    std::fprintf(stderr, "game asset generator: %s\n", what.c_str());
    std::exit(1);
}

TextFace::TextFace(FT_Library library, const std::string& file) {
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) fail("cannot open font " + file);
}

TextFace::~TextFace() { FT_Done_Face(face); }

// Sums each glyph's advance, which FreeType gives in 26.6 fixed point (hence / 64); characters
// that fail to load add nothing, and no kerning is applied.
double TextFace::measure(const std::string& text, int pixelSize) {
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    double width = 0;
    for (char32_t c : decodeUtf8(text)) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) width += face->glyph->advance.x / 64.0;
    }
    return width;
}

double TextFace::lineHeight(int pixelSize) {
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    return face->size->metrics.height / 64.0;
}

void TextFace::draw(Image& image, const std::string& text, double x, double y, int pixelSize, Rgb colour,
                    double align, double alpha) {
    // The pen starts align times the text width left of x and is rounded to a whole pixel: width
    // 100, align 0.5 and x 200 give pen 150.
    double pen = std::round(x - measure(text, pixelSize) * align);
    int baseline = static_cast<int>(std::round(y));
    // Sets the size again here so this loop does not depend on measure having done it.
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    for (char32_t c : decodeUtf8(text)) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        // bitmap_left and bitmap_top place the glyph bitmap relative to pen and baseline; image y
        // grows downwards, so bitmap_top is subtracted.
        int left = static_cast<int>(pen) + g->bitmap_left, top = baseline - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                // pitch is the byte stride of a bitmap row; each byte is taken as coverage from 0
                // to 255.
                double cover = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0;
                image.blend(left + static_cast<int>(col), top + static_cast<int>(row), colour, cover * alpha);
            }
        // Advances accumulate as fractions; only the integer part of pen is used when placing each
        // bitmap.
        pen += g->advance.x / 64.0;
    }
}

// Greedy wrapping: a word joins the current line unless the line is non-empty and the joined text
// would exceed maxWidth, so a word wider than maxWidth still gets a line of its own. Runs of
// spaces collapse, each newline ends a line (even an empty one), and a final empty line is
// dropped.
std::vector<std::string> TextFace::wrap(const std::string& text, int pixelSize, double maxWidth) {
    std::vector<std::string> lines;
    std::string line, word;
    auto flushWord = [&]() {
        if (word.empty()) return;
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && measure(candidate, pixelSize) > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') {
            flushWord();
        } else if (c == '\n') {
            flushWord();
            lines.push_back(line);
            line.clear();
        } else {
            word += c;
        }
    }
    flushWord();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace art
