// Writes the splash scenes' files into "assets/engine basics/": the engine's and the maker's logo pictures
// (full-window pictures on a transparent ground) and the sound each plays. Run from the repository root.
#include "Art.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace art;

const int WIDTH = 1920, HEIGHT = 1080;
const double RATE = 44100.0;
const std::string FONTS = "/usr/share/fonts/truetype/open-sans/";

// Premultiplied RGBA in floats, y downwards; shapes are laid over it one after another.
class Canvas {
public:
    Canvas(int width, int height) : width(width), height(height), pixels(std::size_t(width) * height * 4, 0.0f) {}

    void over(int x, int y, Rgb colour, double alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
        float* p = &pixels[(std::size_t(y) * width + x) * 4];
        const double keep = 1.0 - alpha;
        p[0] = static_cast<float>(colour.r * alpha + p[0] * keep);
        p[1] = static_cast<float>(colour.g * alpha + p[1] * keep);
        p[2] = static_cast<float>(colour.b * alpha + p[2] * keep);
        p[3] = static_cast<float>(alpha + p[3] * keep);
    }

    // Lays a shape given by its signed distance in pixels (negative inside) over the pixels of a box.
    void shape(Vec2 from, Vec2 to, const std::function<double(Vec2)>& distance,
               const std::function<Rgb(Vec2)>& colour, double opacity = 1.0) {
        const int x0 = std::max(0, static_cast<int>(std::floor(from.x)) - 2);
        const int y0 = std::max(0, static_cast<int>(std::floor(from.y)) - 2);
        const int x1 = std::min(width, static_cast<int>(std::ceil(to.x)) + 2);
        const int y1 = std::min(height, static_cast<int>(std::ceil(to.y)) + 2);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Vec2 p{x + 0.5, y + 0.5};
                const double c = coverage(distance(p));
                if (c > 0) over(x, y, colour(p), c * opacity);
            }
        }
    }

    // Transparent pixels take the colour of the nearest drawn ones, so that filtering and mipmaps, which
    // average colour and alpha apart, do not darken the edges.
    void writePng(const std::string& name) const {
        const std::size_t count = std::size_t(width) * height;
        std::vector<float> colour(count * 3, 0.0f);
        std::vector<char> known(count, 0);
        for (std::size_t i = 0; i < count; ++i) {
            const float a = pixels[i * 4 + 3];
            if (a > 0.0f) {
                for (int c = 0; c < 3; ++c) colour[i * 3 + c] = pixels[i * 4 + c] / a;
                known[i] = 1;
            }
        }
        for (int pass = 0; pass < 48; ++pass) {
            std::vector<char> next = known;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const std::size_t i = std::size_t(y) * width + x;
                    if (known[i]) continue;
                    float sum[3] = {0, 0, 0};
                    int n = 0;
                    const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                    for (const auto& d : around) {
                        const int nx = x + d[0], ny = y + d[1];
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        const std::size_t j = std::size_t(ny) * width + nx;
                        if (!known[j]) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += colour[j * 3 + c];
                        ++n;
                    }
                    if (n == 0) continue;
                    for (int c = 0; c < 3; ++c) colour[i * 3 + c] = sum[c] / static_cast<float>(n);
                    next[i] = 1;
                }
            }
            known.swap(next);
        }
        std::vector<std::uint8_t> bytes(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            for (int c = 0; c < 3; ++c) bytes[i * 4 + c] = toByte(colour[i * 3 + c]);
            bytes[i * 4 + 3] = toByte(pixels[i * 4 + 3]);
        }
        if (!stbi_write_png((OUT + name).c_str(), width, height, 4, bytes.data(), width * 4))
            fail("cannot write " + name);
    }

private:
    int width, height;
    std::vector<float> pixels;
};

// One font file at a time; glyphs are placed at fractional pen positions and drawn unhinted, so the
// letter spacing is the designer's at any size.
class Typeface {
public:
    Typeface(FT_Library library, const std::string& file) {
        if (FT_New_Face(library, (FONTS + file).c_str(), 0, &face)) fail("cannot open font " + file);
    }
    ~Typeface() { FT_Done_Face(face); }
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // Width in pixels at the em size, with `tracking` ems added after every letter but the last.
    double measure(const std::string& text, double em, double tracking) {
        return layout(text, em, tracking, 0.0, nullptr);
    }

    void draw(Canvas& canvas, const std::string& text, double x, double baseline, double em, double tracking,
              const std::function<Rgb(std::size_t)>& colour) {
        const int base = static_cast<int>(std::lround(baseline));
        layout(text, em, tracking, x, [&](std::size_t index, double pen) {
            FT_Vector shift{static_cast<FT_Pos>(std::lround((pen - std::floor(pen)) * 64.0)), 0};
            FT_Set_Transform(face, nullptr, &shift);
            const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(text[index]));
            if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER)) fail("cannot render a glyph");
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const int left = static_cast<int>(std::floor(pen)) + face->glyph->bitmap_left;
            const int top = base - face->glyph->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const unsigned char value = bitmap.buffer[row * bitmap.pitch + column];
                    canvas.over(left + static_cast<int>(column), top + static_cast<int>(row), colour(index),
                                value / 255.0);
                }
            }
        });
        FT_Set_Transform(face, nullptr, nullptr);
    }

private:
    // Walks the pen over the text, calling place (when given) with each letter's index and pen position.
    double layout(const std::string& text, double em, double tracking, double x,
                  const std::function<void(std::size_t, double)>& place) {
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64.0)), 72, 72))
            fail("cannot size a font");
        const double perUnit = em / face->units_per_EM;
        double pen = x;
        FT_UInt previous = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(text[i]));
            if (previous != 0 && FT_HAS_KERNING(face)) {
                FT_Vector kern{};
                FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kern);
                pen += kern.x * perUnit;
            }
            if (place) place(i, pen);
            if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING)) fail("cannot load a glyph");
            pen += face->glyph->linearHoriAdvance / 65536.0;
            if (i + 1 < text.size()) pen += tracking * em;
            previous = glyph;
        }
        return pen - x;
    }

    FT_Face face = nullptr;
};

// Maps a figure's own coordinates (y upwards, one unit = scale pixels, turned by angle) onto the canvas.
struct Frame {
    Vec2 centre;
    double scale;
    double angle = 0.0;

    Vec2 toLocal(Vec2 p) const { return rotate(Vec2{p.x - centre.x, centre.y - p.y} * (1.0 / scale), -angle); }
    Vec2 toCanvas(Vec2 q) const {
        Vec2 r = rotate(q, angle) * scale;
        return {centre.x + r.x, centre.y - r.y};
    }
    // A box around the figure's part of the canvas given by its local extent.
    std::pair<Vec2, Vec2> box(double halfExtent) const {
        const double r = halfExtent * scale * 1.5;
        return {{centre.x - r, centre.y - r}, {centre.x + r, centre.y + r}};
    }
};

double localPolygon(const Frame& frame, Vec2 p, const std::vector<Vec2>& polygon) {
    return polygonDistance(frame.toLocal(p), polygon) * frame.scale;
}

// The engine's emblem, the sword hilt of its logo mesh (blade stub, cross-guard with upturned quillons,
// grip and pommel) in brushed steel with an amber gem, over its name.
void writeEngineLogo(FT_Library library) {
    Canvas canvas(WIDTH, HEIGHT);
    const Frame hilt{{960, 398}, 380};
    const Rgb steelTop{0.95, 0.96, 0.98}, steelBottom{0.58, 0.62, 0.69}, steelShade{0.34, 0.37, 0.44};
    const Rgb amber{1.0, 0.71, 0.24}, amberLight{1.0, 0.90, 0.62}, amberDeep{0.82, 0.45, 0.10};
    const Rgb ink{0.05, 0.05, 0.07};

    const std::vector<Vec2> guard{{-0.38, -0.06}, {0.38, -0.06}, {0.38, 0.06}, {-0.38, 0.06}};
    const std::vector<Vec2> rightQuillon{{0.38, -0.06}, {0.47, 0}, {0.5, 0.14}, {0.38, 0.06}};
    const std::vector<Vec2> leftQuillon{{-0.38, -0.06}, {-0.38, 0.06}, {-0.5, 0.14}, {-0.47, 0}};
    const std::vector<Vec2> blade{{-0.07, 0.06}, {0.07, 0.06}, {0.07, 0.38}, {0, 0.5}, {-0.07, 0.38}};
    const std::vector<Vec2> grip{{-0.045, -0.34}, {0.045, -0.34}, {0.045, -0.06}, {-0.045, -0.06}};
    const std::vector<Vec2> pommel = regularPolygon({0, -0.42}, 0.08, 8, PI / 8);
    const std::vector<Vec2> gem = regularPolygon({0, 0}, 0.11, 4, 0);

    const auto steel = [&](Vec2 p) {
        return std::min({localPolygon(hilt, p, guard), localPolygon(hilt, p, rightQuillon),
                         localPolygon(hilt, p, leftQuillon), localPolygon(hilt, p, blade),
                         localPolygon(hilt, p, grip), localPolygon(hilt, p, pommel)});
    };
    const auto [from, to] = hilt.box(0.5);
    // Lit from above, with a darker rim inside every edge for depth.
    canvas.shape(from, to, steel, [&](Vec2 p) {
        const double t = std::clamp(hilt.toLocal(p).y + 0.5, 0.0, 1.0);
        const double rim = std::clamp(1.0 + steel(p) / 9.0, 0.0, 1.0);
        return mix(mix(steelBottom, steelTop, t), steelShade, 0.55 * rim);
    });
    // The blade's fuller.
    canvas.shape(from, to, [&](Vec2 p) {
        return segmentDistance(hilt.toLocal(p), {0, 0.13}, {0, 0.40}) * hilt.scale - 3.0;
    }, [&](Vec2) { return steelShade; }, 0.7);
    // The grip's binding: diagonal bands.
    canvas.shape(from, to, [&](Vec2 p) {
        const Vec2 q = hilt.toLocal(p);
        const double period = 0.045;
        const double u = (q.y + 0.7 * q.x) / period;
        const double band = (std::fabs(u - std::floor(u) - 0.5) - 0.22) * period * hilt.scale;
        return std::max(band, localPolygon(hilt, p, grip) + 4.0);
    }, [&](Vec2) { return steelShade; }, 0.8);
    // The gem, set apart from the steel by a dark gap, with a lit upper-left facet.
    canvas.shape(from, to, [&](Vec2 p) { return localPolygon(hilt, p, gem) - 8.0; }, [&](Vec2) { return ink; });
    canvas.shape(from, to, [&](Vec2 p) { return localPolygon(hilt, p, gem); }, [&](Vec2 p) {
        const Vec2 q = hilt.toLocal(p);
        return q.x + q.y > 0 ? mix(amber, amberDeep, std::clamp(q.x - q.y, 0.0, 0.2) * 2.5)
                             : mix(amber, amberDeep, 0.55);
    });
    canvas.shape(from, to, [&](Vec2 p) {
        return localPolygon(hilt, p, {{0, 0.11}, {-0.11, 0}, {-0.02, 0.02}}) + 1.0;
    }, [&](Vec2) { return amberLight; }, 0.85);

    // The name: "QUILLON" with an amber "2", and a spaced-out "ENGINE" between two rules beneath it.
    Typeface bold(library, "OpenSans-Bold.ttf");
    Typeface semibold(library, "OpenSans-Semibold.ttf");
    const std::string name = "QUILLON 2";
    const double nameEm = 150, nameTracking = 0.09;
    const double nameWidth = bold.measure(name, nameEm, nameTracking);
    bold.draw(canvas, name, 960 - nameWidth / 2, 792, nameEm, nameTracking, [&](std::size_t i) {
        return i == name.size() - 1 ? amber : Rgb{0.95, 0.95, 0.96};
    });
    const std::string caption = "ENGINE";
    const double captionEm = 40, captionTracking = 0.62;
    const double captionWidth = semibold.measure(caption, captionEm, captionTracking);
    const Rgb captionColour{0.60, 0.64, 0.71};
    semibold.draw(canvas, caption, 960 - captionWidth / 2, 878, captionEm, captionTracking,
                  [&](std::size_t) { return captionColour; });
    for (double side : {-1.0, 1.0}) {
        const double inner = 960 + side * (captionWidth / 2 + 36), outer = inner + side * 150;
        canvas.shape({std::min(inner, outer), 860}, {std::max(inner, outer), 870},
                     [&](Vec2 p) { return segmentDistance(p, {inner, 864}, {outer, 864}) - 1.5; },
                     [&](Vec2) { return amberDeep; });
    }
    canvas.writePng("splash-engine.png");
}

// The maker's emblem: a diamond kite of four panels in bone and coral, tilted into the wind, trailing a
// tail of bows, over the maker's name.
void writeMakerLogo(FT_Library library) {
    Canvas canvas(WIDTH, HEIGHT);
    const Frame kite{{960, 410}, 330, -0.17};
    const Rgb bone{0.97, 0.92, 0.82}, boneShade{0.85, 0.78, 0.66};
    const Rgb coral{0.94, 0.38, 0.32}, coralShade{0.74, 0.24, 0.22};

    const Vec2 top{0, 0.62}, right{0.40, 0.22}, bottom{0, -0.62}, left{-0.40, 0.22}, cross{0, 0.22};
    struct Panel {
        std::vector<Vec2> corners;
        Rgb light, shade;
    };
    const std::array<Panel, 4> panels{{{{top, left, cross}, bone, boneShade},
                                       {{top, cross, right}, coral, coralShade},
                                       {{left, bottom, cross}, coral, coralShade},
                                       {{cross, bottom, right}, bone, boneShade}}};
    const auto [from, to] = kite.box(0.9);
    for (const Panel& panel : panels) {
        // Gaps between the panels stand for the spars.
        canvas.shape(from, to, [&](Vec2 p) { return localPolygon(kite, p, panel.corners) + 5.0; },
                     [&](Vec2 p) {
                         const double t = std::clamp((kite.toLocal(p).y + 0.62) / 1.24, 0.0, 1.0);
                         return mix(panel.shade, panel.light, 0.35 + 0.65 * t);
                     });
    }

    // The tail: a loose wave from the kite's foot, with three bows across it.
    const auto tailPoint = [&](double s) {
        const Vec2 along{-0.44 * s, -0.24 * s};
        const Vec2 across = Vec2{0.24, -0.44} * (1.0 / length(Vec2{0.24, -0.44}));
        return bottom + along + across * (0.045 * std::sin(2 * PI * 1.25 * s));
    };
    std::vector<Vec2> tail;
    for (int i = 0; i <= 64; ++i) tail.push_back(kite.toCanvas(tailPoint(i / 64.0)));
    canvas.shape(from, to, [&](Vec2 p) {
        double best = 1e9;
        for (std::size_t i = 0; i + 1 < tail.size(); ++i) best = std::min(best, segmentDistance(p, tail[i], tail[i + 1]));
        return best - 3.5;
    }, [&](Vec2) { return bone; }, 0.9);
    int bowIndex = 0;
    for (double s : {0.36, 0.68, 1.0}) {
        const Vec2 at = tailPoint(s);
        const Vec2 tangent = (tailPoint(s + 0.01) - tailPoint(s - 0.01)) * (1.0 / length(tailPoint(s + 0.01) - tailPoint(s - 0.01)));
        const Vec2 normal{-tangent.y, tangent.x};
        const double reach = 0.09, spread = 0.045;
        const Rgb colour = bowIndex++ % 2 == 0 ? coral : bone;
        for (double side : {-1.0, 1.0}) {
            const std::vector<Vec2> wing{at, at + normal * (side * reach) + tangent * spread,
                                         at + normal * (side * reach) - tangent * spread};
            canvas.shape(from, to, [&](Vec2 p) { return localPolygon(kite, p, wing) - 0.5; },
                         [&](Vec2) { return colour; });
        }
    }

    Typeface extraBold(library, "OpenSans-ExtraBold.ttf");
    const std::string name = "MARROW KITE";
    const double em = 136, tracking = 0.07;
    const double width = extraBold.measure(name, em, tracking);
    extraBold.draw(canvas, name, 960 - width / 2, 858, em, tracking,
                   [&](std::size_t i) { return i >= 7 ? coral : bone; });
    canvas.writePng("splash-marrowkite.png");
}

// A two-pole state-variable band-pass over noise, its centre moved by the caller.
class Whoosh {
public:
    explicit Whoosh(std::uint32_t seed) : noise(seed) {}
    double next(double centre, double damping) {
        const double f = 2.0 * std::sin(PI * centre / RATE);
        const double high = noise.next() - low - damping * band;
        band += f * high;
        low += f * band;
        return band;
    }

private:
    Noise noise;
    double low = 0, band = 0;
};

// A struck tone: partials as (frequency ratio, loudness, decay per second), with a soft 3 ms attack.
double strike(double t, double frequency, const std::vector<std::array<double, 3>>& partials) {
    if (t < 0) return 0;
    const double attack = t < 0.003 ? 0.5 - 0.5 * std::cos(PI * t / 0.003) : 1.0;
    double value = 0;
    for (const auto& [ratio, loudness, decay] : partials)
        value += loudness * std::exp(-decay * t) * std::sin(2 * PI * frequency * ratio * t);
    return attack * value;
}

void normaliseAndFadeOut(std::vector<float>& samples, double peakWanted, double fadeSeconds) {
    double peak = 0;
    for (float s : samples) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    const std::size_t fade = static_cast<std::size_t>(fadeSeconds * RATE);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double gain = peakWanted / peak;
        const std::size_t left = samples.size() - i;
        if (left < fade) gain *= static_cast<double>(left) / fade;
        samples[i] = static_cast<float>(samples[i] * gain);
    }
}

// The engine splash's sound: a reel ticking once for every picture that rolls past, slowing as the roll
// settles, over a swelling pad; a warm chord rings when the logo comes to rest, and a breath of air
// carries it away.
void writeEngineSound() {
    const double length = 9.4, rollEnd = 6.0;
    std::vector<float> samples(static_cast<std::size_t>(length * RATE));
    std::vector<double> ticks;
    for (int k = 1; k <= 50; ++k) ticks.push_back(rollEnd * (1.0 - std::cbrt(1.0 - k / 50.0)));
    const std::array<double, 4> pad{146.83, 220.00, 293.66, 369.99};
    const std::array<double, 6> chord{146.83, 220.00, 293.66, 369.99, 440.00, 659.25};
    const std::vector<std::array<double, 3>> bell{{1.0, 1.0, 1.3}, {2.0, 0.32, 2.6}, {3.0, 0.10, 4.5}, {4.16, 0.05, 7.0}};
    Whoosh air(7);
    std::size_t nextTick = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = i / RATE;
        double value = 0;

        while (nextTick + 1 < ticks.size() && ticks[nextTick + 1] <= t) ++nextTick;
        for (std::size_t k = nextTick; k < ticks.size() && k <= nextTick + 1; ++k) {
            const double local = t - ticks[k];
            if (local < 0 || local > 0.05) continue;
            const double loudness = 0.10 + 0.22 * std::min(1.0, ticks[k] / 4.0);
            value += loudness * (0.6 * std::exp(-local / 0.004) * std::sin(2 * PI * 1750 * local) +
                                 std::exp(-local / 0.012) * std::sin(2 * PI * 620 * local));
        }

        const double swell = t < rollEnd ? std::pow(t / rollEnd, 2.0) : std::exp(-(t - rollEnd) / 1.1);
        for (double f : pad)
            value += 0.05 * swell * (std::sin(2 * PI * f * 0.9985 * t) + std::sin(2 * PI * f * 1.0015 * t));

        for (std::size_t n = 0; n < chord.size(); ++n)
            value += 0.16 * strike(t - rollEnd - 0.012 * n, chord[n], bell);
        const double thump = t - rollEnd;
        if (thump >= 0) value += 0.35 * std::exp(-thump / 0.22) * std::sin(2 * PI * (73.42 * thump - 8.0 * thump * thump));

        const double away = (t - 8.0) / 1.4;
        if (away > 0 && away < 1) value += 0.10 * std::pow(std::sin(PI * away), 2.0) * air.next(500 + 2200 * away, 0.35);

        samples[i] = static_cast<float>(value);
    }
    normaliseAndFadeOut(samples, 0.6, 0.3);
    writeOgg("Quillon 2.ogg", samples);
}

// The maker splash's sound: a gust as the kite swoops in, a rising marimba arpeggio as it springs into
// place and a little sparkle; a softer gust as it leaves.
void writeMakerSound() {
    const double length = 3.9;
    std::vector<float> samples(static_cast<std::size_t>(length * RATE));
    const std::vector<std::array<double, 3>> marimba{{1.0, 1.0, 3.2}, {3.93, 0.22, 14.0}, {9.8, 0.05, 32.0}};
    const std::vector<std::array<double, 3>> sparkle{{1.0, 1.0, 2.4}, {2.76, 0.18, 6.0}};
    const std::array<double, 4> arpeggio{392.00, 493.88, 587.33, 783.99};
    Whoosh in(11), out(23);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = i / RATE;
        double value = 0;
        if (t < 0.55) {
            const double u = t / 0.55;
            value += 0.30 * std::pow(std::sin(PI * u), 2.0) * in.next(450 + 2300 * u, 0.3);
        }
        for (std::size_t n = 0; n < arpeggio.size(); ++n) value += 0.30 * strike(t - 0.30 - 0.11 * n, arpeggio[n], marimba);
        value += 0.10 * strike(t - 0.78, 1174.66, sparkle) + 0.08 * strike(t - 0.80, 1567.98, sparkle);
        const double leave = (t - 2.55) / 0.9;
        if (leave > 0 && leave < 1) value += 0.18 * std::pow(std::sin(PI * leave), 2.0) * out.next(2200 - 1600 * leave, 0.3);
        samples[i] = static_cast<float>(value);
    }
    normaliseAndFadeOut(samples, 0.6, 0.25);
    writeOgg("Marrow Kite.ogg", samples);
}

} // namespace

int main() {
    FT_Library library;
    if (FT_Init_FreeType(&library)) fail("cannot start FreeType");
    writeEngineLogo(library);
    writeMakerLogo(library);
    FT_Done_FreeType(library);
    writeEngineSound();
    writeMakerSound();
    return 0;
}
