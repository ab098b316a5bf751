// Writes the engine's fallback files into "assets/engine basics/": the substitute texture and its sampler
// definition, the substitute sound, the logo mesh and the UI cursor. Run from the repository root.
#include "Art.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace art;

// A bold checker (four squares a side, so the image tiles) with a question-mark medallion in the middle.
void writeZarnel() {
    const int size = 256, square = 64;
    const Rgb light{0.90, 0.36, 0.64}, dark{0.24, 0.13, 0.31}, cream{0.99, 0.95, 0.88};
    const Vec2 centre{128, 128};
    std::vector<std::uint8_t> pixels(size * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Vec2 p{x + 0.5, y + 0.5};
            Rgb colour = ((x / square + y / square) % 2 == 0) ? light : dark;

            double rim = length(p - centre) - 78;
            colour = mix(colour, dark, coverage(rim));
            colour = mix(colour, cream, coverage(rim + 8));

            // Question mark, drawn in image coordinates (y grows downwards).
            double hook = arcDistance(p, {128, 104}, 26, -PI, 0.5 * PI) - 10;
            double stem = segmentDistance(p, {128, 130}, {128, 146}) - 10;
            double dotMark = length(p - Vec2{128, 178}) - 11;
            colour = mix(colour, light, coverage(std::min({hook, stem, dotMark})));

            std::uint8_t* px = &pixels[(y * size + x) * 3];
            px[0] = toByte(colour.r);
            px[1] = toByte(colour.g);
            px[2] = toByte(colour.b);
        }
    }
    if (!stbi_write_jpg((OUT + "img_zarnel.jpg").c_str(), size, size, 3, pixels.data(), 90))
        fail("cannot write img_zarnel.jpg");
}

void writeZarnelDefinition() {
    writeText(OUT + "img_zarnel.jpg.def",
              "{\n\t\"t\": \"img_zarnel.jpg\",\n\t\"u\": 0,\n\t\"v\": 0,\n\t\"w\": 256,\n\t\"h\": 256\n}\n");
}

// Two soft bell strikes a fifth apart; the inharmonic upper partials die away first.
void writeChime() {
    const int rate = 44100;
    const double duration = 0.9, fadeOut = 0.08;
    const int frames = static_cast<int>(rate * duration);
    struct Strike {
        double start, frequency, loudness;
    };
    const std::array<Strike, 2> strikes{{{0.0, 783.99, 1.0}, {0.14, 1174.66, 0.8}}};
    const std::array<std::array<double, 2>, 4> partials{{{1.0, 1.0}, {2.0, 0.22}, {3.01, 0.07}, {4.17, 0.04}}};

    std::vector<float> samples(frames);
    double peak = 0;
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate, value = 0;
        for (const Strike& s : strikes) {
            double local = t - s.start;
            if (local < 0) continue;
            double attack = local < 0.006 ? 0.5 - 0.5 * std::cos(PI * local / 0.006) : 1.0;
            for (const auto& [ratio, amplitude] : partials) {
                double decay = std::exp(-local * 4.0 * std::pow(ratio, 0.8));
                value += s.loudness * amplitude * attack * decay * std::sin(2 * PI * s.frequency * ratio * local);
            }
        }
        double remaining = duration - t;
        if (remaining < fadeOut) value *= remaining / fadeOut;
        samples[i] = static_cast<float>(value);
        peak = std::max(peak, std::fabs(value));
    }
    for (float& s : samples) s = static_cast<float>(s * 0.45 / peak);
    writeOgg("SCENE.ogg", samples);
}

// OBJ text of convex outlines in the xy plane, each extruded along z with flat normals.
class ObjWriter {
public:
    void prism(const std::vector<Vec2>& outline, double halfDepth) {
        const std::size_t n = outline.size();
        Ring front = addRing(outline, halfDepth), back = addRing(outline, -halfDepth);
        std::size_t frontNormal = addNormal(0, 0, 1), backNormal = addNormal(0, 0, -1);
        for (std::size_t i = 1; i + 1 < n; ++i) {
            faces << "f" << front.corner(0, frontNormal) << front.corner(i, frontNormal)
                  << front.corner(i + 1, frontNormal) << "\n";
            faces << "f" << back.corner(0, backNormal) << back.corner(i + 1, backNormal) << back.corner(i, backNormal)
                  << "\n";
        }
        // Sides: counter-clockwise outlines have their outward normal to the right of each edge.
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t j = (i + 1) % n;
            Vec2 e = outline[j] - outline[i];
            double len = length(e);
            std::size_t normal = addNormal(e.y / len, -e.x / len, 0);
            std::size_t uvs = addSideUvs();
            faces << "f" << corner(back.vertex + i, uvs, normal) << corner(back.vertex + j, uvs + 1, normal)
                  << corner(front.vertex + j, uvs + 2, normal) << corner(front.vertex + i, uvs + 3, normal) << "\n";
        }
    }

    std::string text(const std::string& object) const {
        return "# Quillon2 engine logo\no " + object + "\n" + vertices.str() + uvLines.str() + normals.str() +
               "s off\n" + faces.str();
    }

private:
    static std::string number(double v) {
        if (std::fabs(v) < 5e-5) v = 0;  // no "-0.0000"
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.4f", v);
        return buffer;
    }

    // One outline at one depth: the 1-based indices of its first vertex and of its first cap uv.
    struct Ring {
        std::size_t vertex, uv;
        std::string corner(std::size_t i, std::size_t normal) const {
            return ObjWriter::corner(vertex + i, uv + i, normal);
        }
    };

    // Caps take the outline's planar position in the unit square as uv.
    Ring addRing(const std::vector<Vec2>& outline, double z) {
        Ring ring{vertexCount + 1, uvCount + 1};
        for (const Vec2& p : outline) {
            vertices << "v " << number(p.x) << " " << number(p.y) << " " << number(z) << "\n";
            uvLines << "vt " << number(p.x + 0.5) << " " << number(p.y + 0.5) << "\n";
        }
        vertexCount += outline.size();
        uvCount += outline.size();
        return ring;
    }

    std::size_t addSideUvs() {
        uvLines << "vt 0.0000 0.0000\nvt 1.0000 0.0000\nvt 1.0000 1.0000\nvt 0.0000 1.0000\n";
        uvCount += 4;
        return uvCount - 3;
    }

    std::size_t addNormal(double x, double y, double z) {
        normals << "vn " << number(x) << " " << number(y) << " " << number(z) << "\n";
        return ++normalCount;
    }

    static std::string corner(std::size_t vertex, std::size_t uv, std::size_t normal) {
        std::ostringstream s;
        s << " " << vertex << "/" << uv << "/" << normal;
        return s.str();
    }

    std::ostringstream vertices, uvLines, normals, faces;
    std::size_t vertexCount = 0, uvCount = 0, normalCount = 0;
};

// A sword hilt seen from the front: blade stub, the cross-guard with its quillons turned up towards the
// blade, grip and pommel, and a raised gem where blade and guard meet. Spans -0.5 to 0.5 on x and y.
void writeLogo() {
    ObjWriter obj;
    obj.prism({{-0.38, -0.06}, {0.38, -0.06}, {0.38, 0.06}, {-0.38, 0.06}}, 0.05);
    obj.prism({{0.38, -0.06}, {0.47, 0}, {0.5, 0.14}, {0.38, 0.06}}, 0.05);
    obj.prism({{-0.38, -0.06}, {-0.38, 0.06}, {-0.5, 0.14}, {-0.47, 0}}, 0.05);
    obj.prism({{-0.07, 0.06}, {0.07, 0.06}, {0.07, 0.38}, {0, 0.5}, {-0.07, 0.38}}, 0.03);
    obj.prism({{-0.045, -0.34}, {0.045, -0.34}, {0.045, -0.06}, {-0.045, -0.06}}, 0.035);
    obj.prism(regularPolygon({0, -0.42}, 0.08, 8, PI / 8), 0.05);
    obj.prism(regularPolygon({0, 0}, 0.11, 4, 0), 0.08);
    writeText(OUT + "Quillon2_logo.obj", obj.text("Quillon2_logo"));
}

// Arrow pointer with its tip in the top-left pixel, where the UI puts the cursor position.
void writeCursor() {
    const int size = 32;
    // Straight edges lie on pixel borders, and the outline is two pixels wide so that it survives the
    // nearest-neighbour scaling of the sprite.
    const double outline = 2.0;
    const Rgb dark{0.07, 0.07, 0.09}, light{0.97, 0.97, 0.95};
    const std::vector<Vec2> arrow{{0, 0}, {0, 24}, {5.8, 18.6}, {9.6, 27.8}, {15.4, 25.4}, {11.6, 17}, {18, 17}};
    std::vector<std::uint8_t> pixels(size * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double d = polygonDistance({x + 0.5, y + 0.5}, arrow);
            Rgb colour = mix(dark, light, coverage(d + outline));
            std::uint8_t* px = &pixels[(y * size + x) * 4];
            px[0] = toByte(colour.r);
            px[1] = toByte(colour.g);
            px[2] = toByte(colour.b);
            px[3] = toByte(coverage(d));
        }
    }
    if (!stbi_write_png((OUT + "cursor.png").c_str(), size, size, 4, pixels.data(), size * 4))
        fail("cannot write cursor.png");
}

}  // namespace

int main() {
    writeZarnel();
    writeZarnelDefinition();
    writeChime();
    writeLogo();
    writeCursor();
    return 0;
}
