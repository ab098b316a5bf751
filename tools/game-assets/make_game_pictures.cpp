// Writes the tower game's flat pictures into "assets/textures/": the build panel, the button states and the
// building icons, the trend arrows, the tutorial pages, the two game-over screens and the plaque of their
// summary. Texts are drawn in the game's own font, which scripts/make-game-assets.sh copies to "assets/fonts/"
// first.
// Run from the repository root.

#include "Canvas.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace art;
namespace pal = art::palette;

namespace {

const std::string TEXTURES = "assets/textures/";
const std::string FONT = "assets/fonts/DejaVuSansCondensed-Bold.ttf";

// Where the game puts things on the 256 x 512 build panel, in pixels from its top left (the build panel is a
// top-aligned vertical layout: button row, info text, five stat rows, message log). Change these together
// with the layout of the panel in the game.
struct PanelLayout {
    int buttonTop = 18, buttonSize = 32, buttonStep = 36, buttonLeft = 4;
    int infoTop = 52, infoBottom = 206;
    int statsHeaderBaseline = 225;
    int firstRowBottom = 244, rowStep = 12; // label baselines: the labels' glyphs stand on their row's bottom
    int statX = 160;                        // where the game's value labels start
    int logHeaderBaseline = 312;
    int logTop = 320, logBottom = 508;
};
const PanelLayout PANEL;

// Icon drawing in a 32-unit design square scaled to `size` pixels at (x, y): each shape gets a dark outline.
class Pen {
public:
    // k is pixels per design unit. For example, size 26 gives k = 0.8125, so a design outline of
    // 1.4 becomes a ring of about 1.14 pixels.
    Pen(Image& image, double x, double y, double size) : image(image), x(x), y(y), k(size / 32.0) {}

    // shape takes design coordinates and returns a design-unit distance.
    void shape(const std::function<double(Vec2)>& d, Rgb colour, double outline = 1.4) {
        // Maps a pixel to design coordinates, then scales the design-unit distance back to pixels.
        // With the pen at x 3 and size 26, pixel x 16 becomes design x (16 - 3) / 0.8125 = 16, the
        // middle of the square.
        auto px = [&](Vec2 p) { return d({(p.x - x) / k, (p.y - y) / k}) * k; };
        // The fill is limited to the pen's square plus a margin of 2 to 3 pixels, so each shape
        // costs only its own area and not the whole image.
        int x0 = static_cast<int>(x) - 2, y0 = static_cast<int>(y) - 2;
        int x1 = static_cast<int>(x + 32 * k) + 3, y1 = static_cast<int>(y + 32 * k) + 3;
        // The ink is the same shape grown by the outline width, painted first. The colour painted
        // over it leaves only a ring of ink showing. An outline of 0 skips the ink and draws the
        // bare colour.
        if (outline > 0) image.fill([&](Vec2 p) { return px(p) - outline * k; }, pal::ink, 1.0, x0, y0, x1, y1);
        image.fill(px, colour, 1.0, x0, y0, x1, y1);
    }
    void line(Vec2 a, Vec2 b, double width, Rgb colour, double outline = 0) {
        // A stroke is every point within width / 2 of the segment. Unlike shape, it has no outline
        // by default.
        shape([=](Vec2 p) { return segmentDistance(p, a, b) - width / 2; }, colour, outline);
    }

private:
    Image& image;
    double x, y, k;
};

double box(Vec2 p, double x0, double y0, double x1, double y1, double r = 0) {
    return boxDistance(p, {x0, y0}, {x1, y1}, r);
}
double poly(Vec2 p, const std::vector<Vec2>& points) { return polygonDistance(p, points); }

// Shapes are painted in call order, so each later shape covers earlier ones. An unknown kind draws
// nothing.
void drawIcon(Image& image, const std::string& kind, double x, double y, double size) {
    Pen pen(image, x, y, size);
    if (kind == "support") {
        pen.shape([](Vec2 p) { return box(p, 7, 25, 25, 29, 1); }, pal::stoneDark);
        pen.shape([](Vec2 p) { return box(p, 10.5, 8, 21.5, 25); }, pal::stone);
        pen.line({11, 13.5}, {21, 13.5}, 1, pal::stoneDark);
        pen.line({11, 19}, {21, 19}, 1, pal::stoneDark);
        pen.line({16, 8.5}, {16, 13.5}, 1, pal::stoneDark);
        pen.line({14, 19}, {14, 24.5}, 1, pal::stoneDark);
        pen.shape([](Vec2 p) { return box(p, 5, 3.5, 27, 8, 1); }, pal::woodLight);
    } else if (kind == "balloon") {
        // The strings are drawn before the balloon so that its circle hides their upper ends.
        pen.line({10.5, 17}, {13.5, 24}, 1.2, pal::parchment);
        pen.line({21.5, 17}, {18.5, 24}, 1.2, pal::parchment);
        pen.shape([](Vec2 p) { return box(p, 12, 23.5, 20, 29, 1); }, pal::woodLight);
        pen.shape([](Vec2 p) { return circleDistance(p, {16, 12.5}, 10); }, pal::cream);
        // Each stripe is the intersection (max) of the balloon's circle and a vertical band, so no
        // stripe leaves the circle. This one is the middle band |x - 16| < 3. The next gives two
        // bands centred 8.5 units out on each side.
        pen.shape([](Vec2 p) { return std::max(circleDistance(p, {16, 12.5}, 10), std::fabs(p.x - 16) - 3); },
                  pal::red, 0);
        pen.shape([](Vec2 p) { return std::max(circleDistance(p, {16, 12.5}, 10), std::fabs(std::fabs(p.x - 16) - 8.5) - 1.6); },
                  pal::red, 0);
        // The radius is 10.1 rather than 10, so the horizontal band reaches just over the circle's
        // rim.
        pen.shape([](Vec2 p) { return std::max(circleDistance(p, {16, 12.5}, 10.1), std::fabs(p.y - 16.5) - 1.2); },
                  pal::mustard, 0);
    } else if (kind == "room") {
        pen.shape([](Vec2 p) { return box(p, 7.5, 14, 24.5, 28.5); }, pal::cream);
        pen.shape([](Vec2 p) { return poly(p, {{3.5, 16}, {16, 4}, {28.5, 16}}); }, pal::terracotta);
        pen.shape([](Vec2 p) { return box(p, 21, 5, 24, 11); }, pal::rose, 1.2);
        pen.shape([](Vec2 p) { return box(p, 14, 20, 18.5, 28.5); }, pal::teal, 1.0);
        pen.shape([](Vec2 p) { return box(p, 9.5, 18, 12.5, 22); }, pal::glassLit, 1.0);
        pen.shape([](Vec2 p) { return box(p, 20.5, 18, 23, 22); }, pal::glassLit, 1.0);
    } else if (kind == "stairs") {
        pen.shape([](Vec2 p) {
            return poly(p, {{4, 28.5}, {4, 23}, {10, 23}, {10, 17}, {16, 17}, {16, 11}, {22, 11}, {22, 5}, {28, 5},
                            {28, 28.5}});
        }, pal::woodLight);
        pen.line({10, 23}, {10, 28}, 1, pal::wood);
        pen.line({16, 17}, {16, 28}, 1, pal::wood);
        pen.line({22, 11}, {22, 28}, 1, pal::wood);
    } else if (kind == "foodcourt") {
        // A steaming bowl of noodles with chopsticks.
        pen.line({19, 3.5}, {27, 15}, 1.6, pal::woodDark, 0.8);
        pen.line({22, 3}, {29, 14}, 1.6, pal::woodDark, 0.8);
        // The max with 15 - y keeps only the part of the circle below y 15, the bowl's lower half.
        pen.shape([](Vec2 p) { return std::max(circleDistance(p, {16, 15}, 12), 15 - p.y); }, pal::red);
        pen.shape([](Vec2 p) { return box(p, 10, 26, 22, 29, 1); }, pal::red * 0.8);
        pen.shape([](Vec2 p) { return box(p, 4.5, 14, 27.5, 17, 1.5); }, pal::mustard, 1.2);
        pen.line({20.5, 18.5}, {23.5, 18.5}, 1.2, pal::cream, 0);
        // Each steam wisp is a strip of half-width 0.9 whose centre sways with sin(y). The added
        // max term pushes the distance up outside y 4 to 11.5, which cuts the wisp off there.
        for (double sx : {10.0, 15.0})
            pen.shape([=](Vec2 p) { return std::fabs(p.x - sx - 1.5 * std::sin(p.y * 0.7)) - 0.9 +
                                           std::max(0.0, std::max(p.y - 11.5, 4 - p.y)); },
                      pal::foam, 0);
    } else if (kind == "supplies") {
        pen.shape([](Vec2 p) { return box(p, 5, 7, 27, 28.5, 1); }, pal::woodLight);
        // The frame bars are a union (min) of boxes, drawn without outline over the crate so they
        // merge with its edge.
        pen.shape([](Vec2 p) { return std::min(box(p, 5, 7, 27, 10), box(p, 5, 25.5, 27, 28.5)); },
                  pal::wood, 0);
        pen.shape([](Vec2 p) { return std::min(box(p, 5, 7, 8, 28.5), box(p, 24, 7, 27, 28.5)); }, pal::wood, 0);
        pen.line({8.5, 24.5}, {23.5, 10.5}, 2.2, pal::wood, 0);
    } else if (kind == "empty") {
        // Clear the cell: a mallet over a bare floor tile.
        pen.shape([](Vec2 p) { return poly(p, {{3, 24}, {16, 18}, {29, 24}, {16, 30}}); }, pal::woodLight);
        pen.line({9.5, 24}, {22.5, 24}, 0.9, pal::wood, 0);
        pen.line({10, 21}, {20.5, 10.5}, 2.6, pal::woodDark, 1.0);
        pen.shape([](Vec2 p) { return poly(p, {{15, 5.5}, {20.5, 0.5}, {29, 9}, {24, 14}}); }, pal::slate * 1.3);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Stat symbols beside the captions of the panel and in the tutorial.

void drawStatIcon(Image& image, const std::string& stat, double x, double y, double size) {
    Pen pen(image, x, y, size);
    if (stat == "money") {
        pen.shape([](Vec2 p) { return circleDistance(p, {16, 16}, 13); }, pal::mustard, 2.5);
        // |distance| - 1.5 turns the circle of radius 9 into a ring 3 units wide, the coin's inner
        // rim.
        pen.shape([](Vec2 p) { return std::fabs(circleDistance(p, {16, 16}, 9)) - 1.5; }, pal::mustard * 0.75, 0);
    } else if (stat == "tenants") {
        pen.shape([](Vec2 p) { return circleDistance(p, {16, 9}, 6.5); }, pal::rose, 2.5);
        // The shoulders are a large circle cut flat at y 29, so only its top arc shows.
        pen.shape([](Vec2 p) { return std::max(circleDistance(p, {16, 30}, 13), p.y - 29); }, pal::teal, 2.5);
    } else if (stat == "morale") {
        pen.shape([](Vec2 p) {
            // The heart is the union of two round lobes and a downward triangle whose top edge
            // meets them at y 14.
            double l = circleDistance(p, {10.5, 11}, 7.5), r = circleDistance(p, {21.5, 11}, 7.5);
            double v = poly(p, {{3.6, 14}, {28.4, 14}, {16, 29}});
            return std::min({l, r, v});
        }, pal::red, 2.5);
    } else if (stat == "food") {
        pen.shape([](Vec2 p) { return std::min(circleDistance(p, {12, 18}, 10), circleDistance(p, {20, 18}, 10)); },
                  pal::red, 2.5);
        pen.line({16, 9}, {18, 3}, 2.5, pal::woodDark, 1.5);
        pen.shape([](Vec2 p) { return circleDistance(p, {22.5, 6}, 4); }, pal::leaf, 1.5);
    } else if (stat == "weight") {
        // The weight's handle is a ring; the body is a trapezoid.
        pen.shape([](Vec2 p) { return std::fabs(circleDistance(p, {16, 8}, 5)) - 2; }, pal::stoneDark, 2);
        pen.shape([](Vec2 p) { return poly(p, {{6, 29}, {9, 12}, {23, 12}, {26, 29}}); }, pal::stoneDark, 2.5);
    }
}

// ---------------------------------------------------------------------------------------------------------

void writeButtons() {
    // sink is read only as a flag: above 0 means the pressed look.
    struct State {
        const char* name;
        Rgb face, rim;
        double sink;
    };
    const State states[] = {{"btn-normal", pal::nightLight, hex("#4a6073"), 0},
                            {"btn-over", hex("#3b5468"), pal::mustard, 0},
                            {"btn-down", hex("#17222c"), pal::mustard * 0.8, 1}};
    for (const State& s : states) {
        Image image(32, 32);
        image.fill([](Vec2 p) { return box(p, 0.5, 0.5, 31.5, 31.5, 5); }, pal::ink);
        image.fill([](Vec2 p) { return box(p, 1.5, 1.5, 30.5, 30.5, 4); }, s.rim);
        // The three fills give an ink edge 1 pixel wide, then the state's rim colour, then the
        // face inset 3 pixels with smaller corner radii.
        image.fill([](Vec2 p) { return box(p, 3, 3, 29, 29, 3); }, s.face);
        // Light from the top edge, or a shadow there when pressed.
        image.fill([&](Vec2 p) { return std::max(box(p, 3, 3, 29, 29, 3), p.y - 6); },
                   s.sink > 0 ? pal::ink : s.face * 1.25, 0.6);
        image.writePng(TEXTURES + s.name + ".png");
    }
    for (const char* kind : {"support", "balloon", "room", "stairs", "foodcourt", "supplies", "empty"}) {
        Image image(32, 32);
        // The icon square runs from 3 to 29, so each side keeps the same 3-pixel margin as the
        // button's face.
        drawIcon(image, kind, 3, 3, 26);
        image.writePng(TEXTURES + "btn-" + kind + ".png");
    }
}

void writeArrows() {
    Image up(10, 10), down(10, 10);
    // Each arrow is a larger ink polygon with a smaller coloured one painted over it, which leaves
    // a dark border of roughly 1 pixel.
    up.fill([](Vec2 p) { return polygonDistance(p, {{5, 0.5}, {9.5, 6}, {6.8, 6}, {6.8, 9.5}, {3.2, 9.5}, {3.2, 6}, {0.5, 6}}); },
            pal::ink);
    up.fill([](Vec2 p) { return polygonDistance(p, {{5, 1.8}, {8.2, 5.5}, {6, 5.5}, {6, 8.7}, {4, 8.7}, {4, 5.5}, {1.8, 5.5}}); },
            pal::leaf * 1.1);
    down.fill([](Vec2 p) { return polygonDistance(p, {{5, 9.5}, {9.5, 4}, {6.8, 4}, {6.8, 0.5}, {3.2, 0.5}, {3.2, 4}, {0.5, 4}}); },
              pal::ink);
    down.fill([](Vec2 p) { return polygonDistance(p, {{5, 8.2}, {8.2, 4.5}, {6, 4.5}, {6, 1.3}, {4, 1.3}, {4, 4.5}, {1.8, 4.5}}); },
              pal::red * 1.1);
    up.writePng(TEXTURES + "arrow-up.png");
    down.writePng(TEXTURES + "arrow-down.png");
    Image(4, 4).writePng(TEXTURES + "transparent.png");
}

// A recessed box for text the game writes in white.
void well(Image& image, int x0, int y0, int x1, int y1) {
    // The outer ink box is the well's edge. The fill 1 pixel inside it is the dark bottom. The
    // last fill shades that bottom's top 2 rows (y0 + 1 to y0 + 3) at 0.8, so the box looks sunk
    // below the panel.
    image.fill([=](Vec2 p) { return boxDistance(p, {x0 + 0.0, y0 + 0.0}, {x1 + 0.0, y1 + 0.0}, 4); }, pal::ink);
    image.fill([=](Vec2 p) { return boxDistance(p, {x0 + 1.0, y0 + 1.0}, {x1 - 1.0, y1 - 1.0}, 3); }, hex("#15202a"));
    image.fill([=](Vec2 p) { return std::max(boxDistance(p, {x0 + 1.0, y0 + 1.0}, {x1 - 1.0, y1 - 1.0}, 3),
                                             p.y - (y0 + 3.0)); },
               pal::ink, 0.8);
}

void header(Image& image, TextFace& font, const std::string& text, int baseline) {
    double w = font.measure(text, 12);
    // 128 is the middle of the 256-pixel panel. The text is centred there with align 0.5.
    double cx = 128;
    font.draw(image, text, cx, baseline, 12, pal::mustard, 0.5);
    for (double side : {-1.0, 1.0}) {
        // Each rule runs from 8 pixels beyond the text's edge out to 118 from the centre. For text
        // 40 wide, the left rule spans x 10 to 100. min and max keep the segment's ends in order
        // on either side.
        double a = cx + side * (w / 2 + 8), b = cx + side * 118;
        image.fill([=](Vec2 p) { return segmentDistance(p, {std::min(a, b), baseline - 4.0},
                                                        {std::max(a, b), baseline - 4.0}) - 0.7; },
                   pal::mustard * 0.6);
    }
}

Image panelImage(TextFace& font) {
    const int w = 256, h = 512;
    Image image(w, h, {0, 0, 0, 1});
    // Planked backdrop in night blue with a timber frame.
    image.paint(0, 0, w, h, [](Vec2 p) {
        // The boards are 24 pixels tall. Each board's brightness is scaled by 0.94 plus 0.1 times
        // its hash, and the first row of each board is darkened to 0.75 as a seam.
        double board = std::floor(p.y / 24);
        Rgb c = pal::night * (0.94 + 0.1 * hash01(static_cast<int>(board), 0, 3));
        if (std::fmod(p.y, 24.0) < 1.0) c = c * 0.75;
        return Rgba{c.r, c.g, c.b, 1};
    });
    // Negating the distance fills everything outside the rounded box from 3 to 253 by 3 to 509,
    // which gives the timber frame.
    image.fill([](Vec2 p) { return -boxDistance(p, {3, 3}, {253, 509}, 5); }, pal::woodDark);
    // |distance| minus a half-width turns a box outline into a thin line. This one is a wood line
    // inside the ink edge drawn next.
    image.fill([](Vec2 p) { return std::fabs(boxDistance(p, {2, 2}, {254, 510}, 6)) - 0.8; }, pal::wood);
    image.fill([](Vec2 p) { return std::fabs(boxDistance(p, {0.5, 0.5}, {255.5, 511.5}, 7)) - 0.6; }, pal::ink);

    // The shelf the build buttons stand on.
    int top = PANEL.buttonTop - 3, bottom = PANEL.buttonTop + PANEL.buttonSize + 3;
    // The shelf spans y 15 to 53, 3 pixels above and below the 32-pixel buttons. Its ink is
    // painted at 0.55, so the planks show through.
    image.fill([=](Vec2 p) { return boxDistance(p, {1, top + 0.0}, {255, bottom + 0.0}, 3); }, pal::ink, 0.55);
    // The label's baseline is 5 pixels above the buttons, at y 13.
    font.draw(image, "BUILD", 128, PANEL.buttonTop - 5, 11, pal::mustard * 0.85, 0.5);

    well(image, 2, PANEL.infoTop + 2, 254, PANEL.infoBottom);
    header(image, font, "TOWER", PANEL.statsHeaderBaseline);

    const char* stats[] = {"money", "tenants", "morale", "food", "weight"};
    const char* captions[] = {"Money", "Tenants", "Morale", "Food", "Weight"};
    // The rows' baselines are 244, 256, 268, 280 and 292.
    for (int i = 0; i < 5; ++i) {
        int baseline = PANEL.firstRowBottom + i * PANEL.rowStep;
        // A faint band behind the row, so each value lines up with its caption.
        image.fill([=](Vec2 p) { return boxDistance(p, {10, baseline - 10.5}, {246, baseline + 1.5}, 2); },
                   i % 2 == 0 ? pal::nightLight : pal::night * 1.12, 0.9);
        double textRight = PANEL.statX - 8;
        // Captions are right-aligned (align 1) to end at 152, 8 pixels left of where the game
        // starts the values.
        font.draw(image, captions[i], textRight, baseline, 12, pal::parchment, 1);
        drawStatIcon(image, stats[i], 16, baseline - 10, 11);
        // The dotted leader runs from just past the icon to 6 pixels before the caption's first
        // letter. A caption 40 pixels wide ends the leader at 152 - 40 - 6 = 106.
        double leaderEnd = textRight - font.measure(captions[i], 12) - 6;
        image.fill([=](Vec2 p) { return segmentDistance(p, {34, baseline - 4.0}, {leaderEnd, baseline - 4.0}) - 0.5; },
                   pal::parchment * 0.35);
    }

    header(image, font, "TRIP LOG", PANEL.logHeaderBaseline);
    // The log well spans y 318 to 509, slightly beyond logTop and logBottom, the area the game
    // fills with messages.
    well(image, 2, PANEL.logTop - 2, 254, PANEL.logBottom + 1);
    return image;
}

// ---------------------------------------------------------------------------------------------------------
// Full-window screens, 16:9; the game stretches them to the window.

const int SW = 1280, SH = 720;

void backdrop(Image& image, int seed) {
    image.paint(0, 0, SW, SH, [&](Vec2 p) {
        double t = p.y / SH;
        // The sky darkens toward the top by mixing two fixed colours over the height.
        Rgb sky = mix(hex("#16222e"), hex("#27404f"), t);
        // Gentle banded sea in the lower third, the game's water look.
        if (t > 0.7) {
            // t > 0.7 starts at y 504. Each band is 1/40 of the height, 18 pixels, so bands 0 to
            // 11 fill the bottom 216 pixels. Band 0 uses sea * 0.7; the colour brightens linearly
            // toward full sea at band 12.
            double band = std::floor((t - 0.7) * 40);
            double wave = std::sin(p.x * 0.02 + band * 1.7 + seed) * 0.5 + 0.5;
            sky = mix(pal::sea * 0.7, pal::sea, std::clamp(band / 12, 0.0, 1.0));
            // The foam threshold drops by 0.01 per band, so lower bands foam more often. Since 504
            // is 28 × 18, the fmod test picks the first 3 rows of every band. The seed shifts the
            // wave's phase, so each screen differs.
            if (wave > 0.86 - band * 0.01 && std::fmod(p.y, 18.0) < 3) sky = mix(sky, pal::foam, 0.35);
        }
        return Rgba{sky.r, sky.g, sky.b, 1};
    });
    // Stars, sparse.
    for (int i = 0; i < 90; ++i) {
        // The star positions come from hash01 of the star's index and the seed, scaled to the
        // width and to the top 60% of the height. The same seed always gives the same sky.
        double x = hash01(i, 1, seed) * SW, y = hash01(i, 2, seed) * SH * 0.6;
        double r = 0.6 + hash01(i, 3, seed) * 1.1;
        // The fill box of about 7 by 7 pixels around each star keeps the 90 fills cheap.
        image.fill([=](Vec2 p) { return circleDistance(p, {x, y}, r); }, pal::cream, 0.3 + 0.4 * hash01(i, 4, seed),
                   static_cast<int>(x) - 3, static_cast<int>(y) - 3, static_cast<int>(x) + 4, static_cast<int>(y) + 4);
    }
}

// A little isometric tower on its barge, `floors` storeys, its base at (cx, baseY); `sunk` storeys drawn under
// a water line.
void towerPicture(Image& image, double cx, double baseY, double unit, int floors, double waterLine) {
    // Isometric projection: x and z move the point 0.7071 unit sideways per unit of difference and
    // 0.35 unit down per unit of sum, while y lifts it up by a full unit. For example, (h, 0, h)
    // lands 2h × 0.35 × unit below the base point.
    auto iso = [&](double x, double y, double z) { return Vec2{cx + (x - z) * unit * 0.7071, baseY - y * unit + (x + z) * unit * 0.35}; };
    // Each face is outlined in ink grown by 1.2 pixels, then filled. The fills are clipped to the
    // face's corners plus 2 to 3 pixels.
    auto face = [&](std::vector<Vec2> pts, Rgb c) {
        int x0 = SW, y0 = SH, x1 = 0, y1 = 0;
        for (Vec2 q : pts) {
            x0 = std::min(x0, static_cast<int>(q.x) - 2);
            y0 = std::min(y0, static_cast<int>(q.y) - 2);
            x1 = std::max(x1, static_cast<int>(q.x) + 3);
            y1 = std::max(y1, static_cast<int>(q.y) + 3);
        }
        image.fill([&](Vec2 p) { return polygonDistance(p, pts) - 1.2; }, pal::ink, 1, x0, y0, x1, y1);
        image.fill([&](Vec2 p) { return polygonDistance(p, pts); }, c, 1, x0, y0, x1, y1);
    };
    // h is the tower's half-width in units, so each wall spans 6 units and holds the six window
    // columns below.
    double h = 3.0;
    // Barge.
    face({iso(-h, 0, h), iso(h, 0, h), iso(h, 0.7, h), iso(-h, 0.7, h)}, pal::red * 0.9);
    face({iso(h, 0, h), iso(h, 0, -h), iso(h, 0.7, -h), iso(h, 0.7, h)}, pal::red * 0.75);
    for (int f = 0; f < floors; ++f) {
        // The barge is 0.7 units tall, so storey f spans y 0.7 + f to 1.7 + f.
        double y = 0.7 + f;
        face({iso(-h, y, h), iso(h, y, h), iso(h, y + 1, h), iso(-h, y + 1, h)}, pal::cream * 0.92);
        face({iso(h, y, h), iso(h, y, -h), iso(h, y + 1, -h), iso(h, y + 1, h)}, pal::cream * 0.74);
        face({iso(-h, y, h), iso(h, y, h), iso(h, y + 0.12, h), iso(-h, y + 0.12, h)}, pal::woodDark);
        face({iso(h, y, h), iso(h, y, -h), iso(h, y + 0.12, -h), iso(h, y + 0.12, h)}, pal::woodDark * 0.8);
        for (int k = 0; k < 6; ++k) {
            // The same lit flag serves window k on both walls, and it depends only on k and f, so
            // every run lights the same windows.
            bool lit = hash01(k, f, 5) > 0.4;
            // Windows are 0.36 units wide, starting 0.32 into each unit of the wall.
            double a = -h + k + 0.32, b = a + 0.36;
            face({iso(a, y + 0.38, h), iso(b, y + 0.38, h), iso(b, y + 0.78, h), iso(a, y + 0.78, h)},
                 lit ? pal::glassLit : pal::glassDark);
            double c = h - k - 0.32, d = c - 0.36;
            face({iso(h, y + 0.38, c), iso(h, y + 0.38, d), iso(h, y + 0.78, d), iso(h, y + 0.78, c)},
                 lit ? pal::glassLit * 0.85 : pal::glassDark * 0.85);
        }
    }
    double top = 0.7 + floors;
    face({iso(-h, top, h), iso(h, top, h), iso(h, top, -h), iso(-h, top, -h)}, pal::woodLight);
    // Roofs and balloons on the top floor.
    drawIcon(image, "room", iso(-0.5, top, 0.5).x - unit * 0.9, iso(-0.5, top, 0.5).y - unit * 1.6, unit * 1.8);
    drawIcon(image, "balloon", iso(-2.5, top, -2.5).x - unit * 0.8, iso(-2.5, top, -2.5).y - unit * 1.9, unit * 1.8);
    if (waterLine > 0) {
        // The sea closes over the lower storeys.
        image.paint(0, static_cast<int>(waterLine), SW, SH, [&](Vec2 p) {
            // Below the water line the sea darkens by 10% over the first 60 pixels. Its opacity
            // rises from 0.7 by 0.1 per 60 pixels and is capped at 1 after 180 pixels.
            double t = (p.y - waterLine) / 60;
            Rgb c = pal::sea * (0.9 - 0.1 * std::clamp(t, 0.0, 1.0));
            double a = std::min(1.0, 0.7 + 0.1 * t);
            return Rgba{c.r, c.g, c.b, a};
        });
        for (int i = 0; i < 5; ++i) {
            // Five wavy foam lines, 22 pixels apart, fade from 0.35 to 0.15. Each is filled only
            // in a 16-pixel strip around its row.
            double y = waterLine + 4 + i * 22;
            image.fill([=](Vec2 p) { return std::fabs(p.y - y - 4 * std::sin(p.x * 0.03 + i)) - 1.5; }, pal::foam,
                       0.35 - i * 0.05, 0, static_cast<int>(y) - 8, SW, static_cast<int>(y) + 8);
        }
    }
}

struct Screen {
    Image image{SW, SH};
    TextFace& font;
    // The backdrop is painted at construction, so everything drawn later stands over it.
    explicit Screen(TextFace& f, int seed) : font(f) { backdrop(image, seed); }

    void title(const std::string& text, double x, double y, double size = 54, double align = 0) {
        // A copy in ink, 3 pixels down and right, is drawn first as a drop shadow under the
        // mustard title.
        font.draw(image, text, x + 3, y + 3, static_cast<int>(size), pal::ink, align, 0.8);
        font.draw(image, text, x, y, static_cast<int>(size), pal::mustard, align);
    }
    // Paragraph; returns the baseline after it.
    double text(const std::string& text, double x, double y, double width, int size = 25, Rgb colour = pal::cream) {
        // y is the first line's baseline. Each wrapped line adds 1.08 font lines, and the returned
        // baseline leaves a further 0.4 line as a paragraph gap.
        double line = font.lineHeight(size) * 1.08;
        for (const std::string& l : font.wrap(text, size, width)) {
            font.draw(image, l, x, y, size, colour);
            y += line;
        }
        return y + line * 0.4;
    }
    void footer(const std::string& text, int page, int pages) {
        font.draw(image, text, SW - 64, SH - 40, 24, pal::parchment, 1);
        // The page dots are 26 pixels apart from x 64, at 48 pixels above the bottom. The current
        // page's dot is mustard.
        for (int i = 0; i < pages; ++i) {
            double x = 64 + i * 26;
            image.fill([=](Vec2 p) { return circleDistance(p, {x, SH - 48.0}, 7); }, pal::ink);
            image.fill([=](Vec2 p) { return circleDistance(p, {x, SH - 48.0}, 5.5); },
                       i == page ? pal::mustard : pal::nightLight);
        }
    }
    void card(double x0, double y0, double x1, double y1) {
        image.fill([=](Vec2 p) { return boxDistance(p, {x0, y0}, {x1, y1}, 14); }, pal::ink, 0.85);
        // The timber ring is drawn 4 pixels inside the translucent dark card.
        image.fill([=](Vec2 p) { return std::fabs(boxDistance(p, {x0 + 4, y0 + 4}, {x1 - 4, y1 - 4}, 11)) - 1; },
                   pal::wood, 0.9);
    }
    void key(const std::string& label, double x, double baseline, double width = 40) {
        // The keycap spans 26 pixels above to 8 below the baseline. Its face is inset 2 pixels,
        // and its bottom lip is 4 pixels deep.
        image.fill([=](Vec2 p) { return boxDistance(p, {x, baseline - 26}, {x + width, baseline + 8}, 6); }, pal::ink);
        image.fill([=](Vec2 p) { return boxDistance(p, {x + 2, baseline - 24}, {x + width - 2, baseline + 4}, 5); },
                   pal::parchment);
        font.draw(image, label, x + width / 2, baseline, 20, pal::ink, 0.5);
    }
};

// Three pages: the third click starts the game. The game fetches a fourth picture with that click and hides it in
// the same step, so it is never seen; it carries no footer.
void writeTutorial(TextFace& font) {
    const int pages = 3;
    {
        Screen s(font, 1);
        towerPicture(s.image, 930, 560, 46, 3, 0);
        s.title("Raise a tower on the tide", 64, 110);
        double y = s.text("Your barge floats on the open sea. Stack floors on it, fill them with homes, kitchens and "
                          "stores, and keep your tenants happy as the water rises.",
                          66, 180, 560);
        s.font.draw(s.image, "Controls", 66, y + 10, 30, pal::mustard);
        // The keycap rows step 50 pixels down from the "Controls" heading.
        y += 56;
        s.key("\xe2\x86\x90", 66, y);
        s.key("\xe2\x86\x92", 112, y);
        s.key("A", 168, y);
        s.key("D", 214, y);
        s.font.draw(s.image, "or right mouse button: turn the view", 270, y, 22, pal::cream);
        y += 50;
        s.key("\xe2\x86\x91", 66, y);
        s.key("\xe2\x86\x93", 112, y);
        s.key("W", 168, y);
        s.key("S", 214, y);
        s.font.draw(s.image, "or scroll wheel: floor above / below", 270, y, 22, pal::cream);
        y += 50;
        s.key("Left click", 66, y, 150);
        s.font.draw(s.image, "place the chosen building", 270, y, 22, pal::cream);
        s.footer("Click to continue", 0, pages);
        s.image.writePng(TEXTURES + "tutorial-1.png");
    }
    {
        Screen s(font, 2);
        s.title("Buildings", 64, 110);
        s.text("Pick a kind in the build panel on the left, then click a cell of the floor you are viewing.", 66, 170,
               1100);
        struct Entry {
            const char* kind;
            const char* name;
            const char* what;
        };
        const Entry entries[] = {
            {"room", "Room", "Homes for more tenants. Inner cells."},
            {"foodcourt", "Food court", "Tenants eat together: morale and money. Inner cells."},
            {"supplies", "Supplies", "Stores food from every trip. Inner cells."},
            {"support", "Support", "Holds up the floor above and frees its cell."},
            {"stairs", "Stairs", "On the top floor: adds a new floor above."},
            {"balloon", "Balloon", "Lifts the tower. Edge cells, not corners."},
            {"empty", "Clear", "Empties a cell again. Nothing is refunded."},
        };
        for (int i = 0; i < 7; ++i) {
            // Cards 0 to 3 form the left column and 4 to 6 the right one, 96 pixels apart from y
            // 240.
            double x = i < 4 ? 66 : 660, y = 240 + (i % 4) * 96;
            s.card(x, y, x + 560, y + 80);
            drawIcon(s.image, entries[i].kind, x + 14, y + 8, 64);
            s.font.draw(s.image, entries[i].name, x + 96, y + 34, 26, pal::mustard);
            int size = 20;
            while (size > 14 && s.font.measure(entries[i].what, size) > 450) --size;
            s.font.draw(s.image, entries[i].what, x + 96, y + 64, size, pal::cream);
        }
        s.footer("Click to continue", 1, pages);
        s.image.writePng(TEXTURES + "tutorial-2.png");
    }
    {
        Screen s(font, 3);
        s.title("Every trip counts", 64, 110);
        s.text("Each turn the boat makes a trip. Your buildings bring in money, morale and food, new tenants arrive "
               "every few trips, and the weight of the tower pushes the water up.",
               66, 170, 1140);
        struct Entry {
            const char* stat;
            const char* name;
            const char* what;
        };
        const Entry entries[] = {
            {"money", "Money", "Pays for every building."},
            {"tenants", "Tenants", "Lose them all and the game is over."},
            {"morale", "Morale", "Low morale makes tenants leave, or drown."},
            {"food", "Food", "Run out and morale drops, tenants depart."},
            {"weight", "Weight", "Raises the water. Balloons lift the tower."},
        };
        for (int i = 0; i < 5; ++i) {
            // Stat rows are 60 pixels apart from baseline 280. Each 44-pixel icon's top is 36
            // above its baseline.
            double y = 280 + i * 60;
            drawStatIcon(s.image, entries[i].stat, 70, y - 36, 44);
            s.font.draw(s.image, entries[i].name, 132, y, 28, pal::mustard);
            s.font.draw(s.image, entries[i].what, 290, y, 24, pal::cream);
        }
        s.text("Whenever the water passes a storey, the lowest floor floods with everything on it. Arrows beside the "
               "numbers show what each trip will bring.",
               66, 590, 840, 20, pal::parchment);
        towerPicture(s.image, 1080, 520, 26, 2, 0);
        s.footer("Click to start the game", 2, pages);
        s.image.writePng(TEXTURES + "tutorial-3.png");
    }
    {
        // This page has no footer or paragraph, only the tower, a centred title and one centred
        // line.
        Screen s(font, 4);
        towerPicture(s.image, 640, 560, 40, 4, 0);
        s.title("Good luck, builder!", 640, 150, 60, 0.5);
        s.font.draw(s.image, "Keep building upwards faster than the sea can rise.", 640, 215, 25, pal::cream, 0.5);
        s.image.writePng(TEXTURES + "tutorial-4.png");
    }
}

// The plaque the game shows behind its game-over summary, sized as the game sizes it: its three lines in the
// game's 12-pixel font, as wide as the widest, with the game's border round them (the top one is less: each line
// leaves room above its capitals). Drawn for the one-digit summary of a short game, the common one, so that it
// shows pixel for pixel then; the game stretches it a little for longer numbers. Change these together with the
// summary in the game.
struct SummaryLayout {
    // border is the margin left, right and below; borderTop is the margin above.
    int fontPixels = 12, border = 22, borderTop = 16;
    // Each sample line has a one-digit number, the width the plaque is cut for.
    std::vector<std::string> sample{"Floors built: 0", "Floors flooded: 0", "Trips survived: 0"};
};
const SummaryLayout SUMMARY;

void writeSummaryPlaque(TextFace& font) {
    double widest = 0;
    for (const std::string& line : SUMMARY.sample) widest = std::max(widest, font.measure(line, SUMMARY.fontPixels));
    // lines is the text's total height: the line count times the font's line height.
    const double lines = SUMMARY.sample.size() * font.lineHeight(SUMMARY.fontPixels);
    // Even, as the game rounds them.
    const int w = 2 * static_cast<int>(std::ceil(widest / 2)) + 2 * SUMMARY.border;
    const int h = 2 * static_cast<int>(std::ceil(lines / 2)) + SUMMARY.border + SUMMARY.borderTop;
    Image image(w, h);
    // A soft dark card with a timber rim round a recessed well, as the cards of the other screens.
    image.fill([=](Vec2 p) { return boxDistance(p, {0.5, 0.5}, {w - 0.5, h - 0.5}, 14); }, pal::ink, 0.85);
    image.fill([=](Vec2 p) { return std::fabs(boxDistance(p, {4.5, 4.5}, {w - 4.5, h - 4.5}, 11)) - 1; }, pal::wood,
               0.9);
    // The dark well is inset 10 pixels inside the card and its timber ring.
    image.fill([=](Vec2 p) { return boxDistance(p, {10, 10}, {w - 10.0, h - 10.0}, 7); }, hex("#15202a"));
    image.writePng(TEXTURES + "summaryPlaque.png");
}

// The game centres the summary's plaque in the window right of the 256-pixel panel strip, in window pixels,
// while these screens are stretched to the window: in picture pixels the plaque's middle is at x 768 in a
// 1280 x 720 window and at 735 in the default 1728 x 972 one, and at y 360 in both. The texts stand centred
// between those, above and below the plaque.
void gameOver(TextFace& font, const std::string& file, const std::string& heading, const std::string& reason,
              int sunkFloors) {
    Screen s(font, 7);
    // The water line lies sunkFloors storeys plus the barge above the base. For 4 storeys that is
    // 600 - 24 × 4.7 = 487.2, which covers the walls. A sunkFloors of 0 draws no sea over the
    // tower.
    towerPicture(s.image, 170, 600, 24, 4, sunkFloors > 0 ? 600 - 24 * (0.7 + sunkFloors) : 0);
    const double cx = 752, cy = SH / 2.0;
    // The heading's baseline is 128 above the middle, at 232. The reason follows at 284 and the
    // prompt at 460, leaving the middle free for the plaque.
    s.title(heading, cx, cy - 128, 58, 0.5);
    s.font.draw(s.image, reason, cx, cy - 76, 26, pal::cream, 0.5);
    s.font.draw(s.image, "Click to build a new tower", cx, cy + 100, 26, pal::parchment, 0.5);
    s.image.writePng(TEXTURES + file);
}

// The panel as the game should show it, with buttons, sample values and messages in the game's font at 12
// pixels, scaled up twice: for checking the layout, not a game file.
void writePanelMock(TextFace& font, const std::string& path) {
    Image out = panelImage(font);
    const char* kinds[] = {"support", "balloon", "room", "stairs", "foodcourt", "supplies", "empty"};
    for (int i = 0; i < 7; ++i) {
        int x = PANEL.buttonLeft + i * PANEL.buttonStep, y = PANEL.buttonTop;
        Image button(32, 32);
        // Each button matches btn-normal, except button 2 (room), whose mustard rim shows the
        // hover look.
        button.fill([](Vec2 p) { return boxDistance(p, {0.5, 0.5}, {31.5, 31.5}, 5); }, pal::ink);
        button.fill([&](Vec2 p) { return boxDistance(p, {1.5, 1.5}, {30.5, 30.5}, 4); },
                    i == 2 ? pal::mustard : hex("#4a6073"));
        button.fill([](Vec2 p) { return boxDistance(p, {3, 3}, {29, 29}, 3); }, pal::nightLight);
        drawIcon(button, kinds[i], 3, 3, 26);
        out.drawImage(button, x, y);
    }
    std::vector<std::string> info{"room:", "-10 money", "+4 max tenants", "", "A cosy home for four."};
    double line = font.lineHeight(12);
    // The info lines are stacked up from infoBottom. With 5 lines, the last baseline ends 0.2 line
    // above it.
    double y = PANEL.infoBottom - line * info.size() + line * 0.8;
    for (const std::string& l : info) {
        font.draw(out, l, 4, y, 12, {1, 1, 1});
        y += line;
    }
    const char* values[] = {"1250", "12", "75/100", "34", "-18"};
    for (int i = 0; i < 5; ++i) {
        int baseline = PANEL.firstRowBottom + i * PANEL.rowStep;
        // Rows 0, 2 and 3 get a green trend triangle between x 162.5 and 171.5, which moves their
        // value to 172. The other rows start at statX.
        bool arrow = i != 1 && i != 4;
        if (arrow) out.fill([=](Vec2 p) { return polygonDistance(p, {{167, baseline - 9.5}, {171.5, baseline - 4.0}, {162.5, baseline - 4.0}}); }, pal::leaf);
        font.draw(out, values[i], arrow ? 172 : 160, baseline, 12, {1, 1, 1});
        // The tenant row's value is followed by its maximum at x 192.
        if (i == 1) font.draw(out, "/20", 192, baseline, 12, {1, 1, 1});
    }
    y = PANEL.logTop + line * 0.8;
    for (const char* l : {"+12 money", "+3 morale", "+8 food", "1 floor flooded!", "2 tenants arrived",
                          "You can't place that building here."}) {
        font.draw(out, l, 4, y, 12, {1, 1, 1});
        y += line;
    }
    Image big(512, 1024);
    // The 2× enlargement is nearest-neighbour: each output pixel copies out's pixel at half its
    // coordinates, so the pixels stay sharp for checking.
    for (int j = 0; j < 1024; ++j)
        for (int i = 0; i < 512; ++i) big.at(i, j) = out.at(i / 2, j / 2);
    big.writePng(path);
}

} // namespace

int main(int argc, char** argv) {
    FT_Library library;
    // Without FreeType no text can be drawn, so the run stops here through fail.
    if (FT_Init_FreeType(&library) != 0) fail("FreeType did not start");
    {
        TextFace font(library, FONT);
        writeButtons();
        writeArrows();
        panelImage(font).writePng(TEXTURES + "uiPanel.png");
        writeTutorial(font);
        writeSummaryPlaque(font);
        gameOver(font, "gameOver-1.png", "The tower sank", "No floor is left above the water.", 4);
        gameOver(font, "gameOver-2.png", "Everyone left", "No tenant stayed in your tower.", 0);
        // The mock is written only when a path is given as the first argument. The game's files
        // are written either way.
        if (argc > 1) writePanelMock(font, argv[1]);
    }
    FT_Done_FreeType(library);
    return 0;
}
