/*
 * Checks the engine's fonts and glyphs against FreeType and OpenGL. The pure size rules for pixel
 * height, dots per inch and character size are tested without a context. The other tests run in
 * FontGLTest, which makes a GL window, installs it as the engine's window and starts the engine's
 * shared FreeType library before any Font exists. Glyph bitmaps and metrics are compared with a
 * ReferenceFace, a separate FreeType face on the same file. Drawn glyphs are checked pixel by
 * pixel under an orthographic projection in window pixels. Failure paths use fixtures that refuse
 * allocations, opens or reads, and a capture of the log.
 */
#include "DrawingFixture.h"
#include "FailingAllocations.h"
#include "FailingOpen.h"
#include "FailingRead.h"
#include "FileContent.h"
#include "GLContext.h"
#include "PixelTexture.h"
#include "LogCapture.h"
#include "ScratchDir.h"

#include "app/Engine.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "rendering/Font.h"
#include "rendering/Glyph.h"
#include "rendering/GlyphMesh.h"
#include "rendering/GlyphTexture.h"
#include "core/MatrixStack.h"
#include "rendering/RenderOptions.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ComponentShaderText.h"
#include "shaders/ShaderComponentText.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Absolute system paths, so the tests need these fonts installed there; a missing file shows up as
// a failed face open in ReferenceFace or as a font without a face.
const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string openSans = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf";

using Bytes = std::vector<std::uint8_t>;

// What FreeType itself renders for a character, from a face of our own, so
// the font under test is checked against an independent rendering.
struct Rendering {
    unsigned width = 0;
    unsigned rows = 0;
    int left = 0;
    int top = 0;
    // Advances and metrics are kept in FreeType's 26.6 fixed point, 64 units per pixel, so they
    // compare directly with the Glyph's fields.
    long advanceX = 0;
    long advanceY = 0;
    FT_Glyph_Metrics metrics{};
    Bytes bitmap; // tight rows, top row first
};

// Owns one FT_Face made on the engine's global library, so it must be created after
// FreeTypeLibrary is up and destroyed before it goes. Copying is deleted so the face is freed
// exactly once.
class ReferenceFace {
public:
    explicit ReferenceFace(const std::string& path) {
        // Opens face index 0 of the file; a failure is recorded as a nonfatal test failure that
        // names the path.
        EXPECT_EQ(FT_New_Face(orva::freeTypeLibrary, path.c_str(), 0, &face), 0) << path;
    }
    ~ReferenceFace() { FT_Done_Face(face); }
    ReferenceFace(const ReferenceFace&) = delete;
    ReferenceFace& operator=(const ReferenceFace&) = delete;

    // Sets the pixel size on every call, so one face can render at different sizes in turn; a
    // width of 0 means the same as the height.
    Rendering render(char16_t c, FT_UInt pixels) const {
        FT_Set_Pixel_Sizes(face, 0, pixels);
        FT_Load_Char(face, c, FT_LOAD_RENDER);
        const FT_GlyphSlot slot = face->glyph;
        Rendering r;
        r.width = slot->bitmap.width;
        r.rows = slot->bitmap.rows;
        r.left = slot->bitmap_left;
        r.top = slot->bitmap_top;
        r.advanceX = slot->advance.x;
        r.advanceY = slot->advance.y;
        r.metrics = slot->metrics;
        // Copies width bytes from each row, with rows pitch bytes apart, so any padding FreeType
        // adds is dropped. For example, a 3-wide bitmap with pitch 4 takes bytes 0–2, 4–6 and
        // 8–10.
        for (unsigned row = 0; row < r.rows; ++row) {
            const unsigned char* start = slot->bitmap.buffer + row * slot->bitmap.pitch;
            r.bitmap.insert(r.bitmap.end(), start, start + r.width);
        }
        return r;
    }

private:
    FT_Face face = nullptr;
};

// The font file with its header's units per em replaced: the outlines stay
// as they are, so a small em makes every glyph many ems large.
std::string withUnitsPerEm(const std::string& path, std::uint16_t unitsPerEm) {
    // The whole file is read into memory and patched in place; bytes.at throws if an offset runs
    // past a short or damaged file.
    std::string bytes = fileContent(path);
    // Reads a big-endian unsigned integer of size bytes starting at offset at, the byte order the
    // sfnt format uses.
    const auto number = [&bytes](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
        }
        return value;
    };
    // The table count is the 16-bit field at offset 4 of the sfnt header.
    const std::uint32_t tables = number(4, 2);
    for (std::uint32_t i = 0; i < tables; ++i) {
        // Table records follow the 12-byte header, 16 bytes each: tag, checksum, 32-bit offset,
        // length. Record 2 therefore starts at 12 + 32 = 44.
        const std::size_t record = 12 + 16 * i;
        if (bytes.compare(record, 4, "head") == 0) {
            // Adds 18 to the table's offset from its record to reach the 16-bit units-per-em field
            // inside the head table.
            const std::size_t field = number(record + 8, 4) + 18;
            // Written big-endian: 16 becomes the bytes 0x00 and 0x10.
            bytes.at(field) = static_cast<char>(unitsPerEm >> 8);
            bytes.at(field + 1) = static_cast<char>(unitsPerEm & 0xFF);
        }
    }
    return bytes;
}

// The engine's FreeType library, as start-up would have made it.
class FreeTypeLibrary {
public:
    // Fills the engine's global library pointer that Font and ReferenceFace build their faces on.
    // The destructor resets it to null so nothing later can reach a freed library.
    FreeTypeLibrary() { EXPECT_EQ(FT_Init_FreeType(&orva::freeTypeLibrary), 0); }
    ~FreeTypeLibrary() {
        FT_Done_FreeType(orva::freeTypeLibrary);
        orva::freeTypeLibrary = nullptr;
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

// A hidden 64 x 64 window that is also the engine's window, with FreeType up.
// Fonts made through font() are deleted before the library and the context go.
class FontGLTest : public GLContextTest {
protected:
    // Held by pointer so SetUp can create it after the context, and TearDown can free it after the
    // fonts but before the context.
    std::unique_ptr<FreeTypeLibrary> freeType;
    // Fonts created by font(); the fixture owns them and deletes them in TearDown.
    std::vector<Font*> fonts;

    void SetUp() override {
        GLContextTest::SetUp();
        // The window must be installed before any Font is made, since percentage sizes read the
        // engine's window.
        orva::window = window;
        freeType = std::make_unique<FreeTypeLibrary>();
    }

    void TearDown() override {
        for (Font* f : fonts) {
            delete f;
        }
        freeType.reset();
        orva::window = nullptr;
        // Cleared too, because some tests point it at the primary monitor for point sizes.
        orva::monitor = nullptr;
        GLContextTest::TearDown();
    }

    // antiAliased is set right after construction, before this helper asks for any glyph, so a
    // test that passes true gets it on all of that font's glyphs.
    Font* font(const std::string& path, float size, int unit, bool antiAliased = false) {
        auto* f = new Font(path, size, unit, false);
        f->antiAliased = antiAliased;
        fonts.push_back(f);
        return f;
    }

    // Binds the texture to GL_TEXTURE_2D and reads its level-0 internal format; the texture stays
    // bound afterwards.
    static GLint internalFormat(const GlyphTexture& texture) {
        GLint format = 0;
        glBindTexture(GL_TEXTURE_2D, texture.textureId);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        return format;
    }

    // Reads the current unpack alignment, which a test expects to be back at the default of 4
    // after glyph uploads.
    static GLint unpackAlignment() {
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        return alignment;
    }
};

} // namespace

// Pixel height results are FT_UInt and are truncated, never rounded; a frame buffer height of 0
// makes any percentage 0.
TEST(FontSizeRules, PixelHeightFollowsTheUnit) {
    struct Case {
        const char* name;
        float size;
        int unit;
        int frameBufferHeight;
        FT_UInt pixels;
    };
    // Each case is traced: 12 percent of 1000 is 120. Unit 7 falls back to pixels. Negative and
    // NaN sizes give 0, and sizes past FT_UInt clamp to its maximum instead of converting out of
    // range.
    const std::vector<Case> cases = {
        // (5 * 0.01) * 800 is 39.999996 in single precision.
        {"5 percent of 800", 5.0f, Font::PercentOfWindowHeight, 800, 39},
        {"12 percent of 1000", 12.0f, Font::PercentOfWindowHeight, 1000, 120},
        {"percent without a window", 12.0f, Font::PercentOfWindowHeight, 0, 0},
        {"pixels truncate", 20.7f, Font::Pixels, 800, 20},
        {"any other unit is pixels", 20.7f, 7, 800, 20},
        {"pixels ignore the window", 33.0f, Font::Pixels, 0, 33},
        {"a negative size is no size", -12.0f, Font::Pixels, 800, 0},
        {"a negative percentage is no size", -5.0f, Font::PercentOfWindowHeight, 800, 0},
        // Past the integer's range the conversion would be undefined.
        {"a size beyond the range saturates", 1e10f, Font::Pixels, 800, std::numeric_limits<FT_UInt>::max()},
        {"a percentage beyond the range saturates", 1e10f, Font::PercentOfWindowHeight, 800,
         std::numeric_limits<FT_UInt>::max()},
        {"NaN is no size", std::nanf(""), Font::Pixels, 800, 0},
    };
    for (const Case& c : cases) {
        // Names the case in any failure, since all cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Font::pixelHeight(c.size, c.unit, c.frameBufferHeight), c.pixels);
    }
}

// dotsPerInch divides the pixel width by the width in inches and truncates. For example, 1000 px
// over 254 mm is 1000 / 10 = 100. A width of zero or below falls back to 96.
TEST(FontSizeRules, PointsUseTheMonitorsHorizontalDpi) {
    struct Case {
        int widthMm;
        int widthPixels;
        int dpi;
    };
    const std::vector<Case> cases = {
        {520, 1920, 93}, // 1920 / (520 / 25.4) = 93.78
        {254, 1000, 100},
        {0, 1920, 96},   // no physical size reported
        {-10, 1920, 96},
        {1, 100000000, std::numeric_limits<int>::max()}, // past int: saturates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.widthMm) + " mm, " + std::to_string(c.widthPixels) + " px");
        EXPECT_EQ(Font::dotsPerInch(c.widthMm, c.widthPixels), c.dpi);
    }

    struct SizeCase {
        float points;
        FT_F26Dot6 charSize;
    };
    // charSize is points in 26.6 fixed point: 12 * 64 = 768. The result keeps its sign, truncates
    // toward zero, clamps to the int range and turns NaN into 0.
    const std::vector<SizeCase> sizes = {
        {12.0f, 768},
        {10.99f, 703}, // 703.36 truncated
        {-10.99f, -703},
        {1e12f, std::numeric_limits<int>::max()},
        {-1e12f, std::numeric_limits<int>::min()},
        {std::nanf(""), 0},
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(std::to_string(c.points) + " pt");
        EXPECT_EQ(Font::charSize(c.points), c.charSize);
    }
}

// FreeType's own pixels per em shows which size reached the face.
TEST_F(FontGLTest, ResizeGivesTheFaceItsSize) {
    // Works out the primary monitor's dpi the way a font would, from its physical width and
    // video-mode width, so the last case can predict its ppem.
    int mm = 0;
    glfwGetMonitorPhysicalSize(glfwGetPrimaryMonitor(), &mm, nullptr);
    const int monitorDpi = Font::dotsPerInch(mm, glfwGetVideoMode(glfwGetPrimaryMonitor())->width);

    struct Case {
        const char* name;
        float size;
        int unit;
        bool withMonitor;
        double ppem;
    };
    // The frame buffer is 64 high, so 50 percent is 32 and 30 percent is 19.2, truncated to 19.
    // Twelve points at the 96 dpi fallback is 12 * 96 / 72 = 16 ppem. The 0.5 tolerance absorbs
    // the whole-pixel ppem at a real monitor's dpi.
    const std::vector<Case> cases = {
        {"pixels", 20.7f, Font::Pixels, false, 20},
        {"percent of the 64-pixel frame buffer", 50.0f, Font::PercentOfWindowHeight, false, 32},
        {"percent truncates", 30.0f, Font::PercentOfWindowHeight, false, 19}, // 19.2
        {"points without a monitor at 96 dpi", 12.0f, Font::Points, false, 16},
        {"points at the monitor's dpi", 12.0f, Font::Points, true, 12.0 * monitorDpi / 72.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null monitor makes the font fall back to 96 dpi; otherwise it uses the primary
        // monitor.
        orva::monitor = c.withMonitor ? glfwGetPrimaryMonitor() : nullptr;
        Font* f = font(dejaVu, c.size, c.unit);
        // resize also loads the given character, which the glyph-slot check below confirms.
        f->resize(L'X');
        ASSERT_NE(f->face, nullptr);
        EXPECT_NEAR(f->face->size->metrics.y_ppem, c.ppem, 0.5);
        EXPECT_EQ(f->face->glyph->glyph_index, FT_Get_Char_Index(f->face, 'X'));
    }
}

// Glyph rows of 1, 2 and 3 bytes are not 4-byte aligned: uploaded with the
// default alignment they would come out skewed.
TEST_F(FontGLTest, GlyphTexturesHoldFreeTypesBitmapsExactly) {
    ReferenceFace reference(dejaVu);
    // Widths 1, 2, 3, 5 and 11 give rows that are not a multiple of 4 bytes, which is what exposes
    // a wrong unpack alignment.
    for (const unsigned wanted : {1u, 2u, 3u, 5u, 11u}) {
        SCOPED_TRACE("width " + std::to_string(wanted));
        // The first character and pixel size whose bitmap has this width and several rows.
        char16_t character = 0;
        FT_UInt pixels = 0;
        // Searches sizes 6 to 24 and printable ASCII from '!' to '~', size first, and stops at the
        // first glyph with the wanted width and at least three rows.
        for (FT_UInt p = 6; p <= 24 && character == 0; ++p) {
            for (char16_t c = 0x21; c < 0x7F && character == 0; ++c) {
                const Rendering r = reference.render(c, p);
                if (r.width == wanted && r.rows >= 3) {
                    character = c;
                    pixels = p;
                }
            }
        }
        ASSERT_NE(character, 0) << "no such glyph in the font";
        // Renders the found pair again to get its full result, since the search kept only the
        // character and the size.
        const Rendering expected = reference.render(character, pixels);

        Font* f = font(dejaVu, static_cast<float>(pixels), Font::Pixels);
        Glyph* glyph = f->getGlyphForChar(static_cast<wchar_t>(character));
        ASSERT_NE(glyph, nullptr);
        EXPECT_TRUE(glyph->loaded);
        EXPECT_EQ(glyph->character, character);
        EXPECT_EQ(glyph->left, expected.left);
        EXPECT_EQ(glyph->top, expected.top);
        EXPECT_EQ(glyph->advance.x, expected.advanceX);
        EXPECT_EQ(glyph->advance.y, expected.advanceY);
        EXPECT_EQ(glyph->metrics.width, expected.metrics.width);
        EXPECT_EQ(glyph->metrics.height, expected.metrics.height);
        EXPECT_EQ(glyph->metrics.horiBearingX, expected.metrics.horiBearingX);
        EXPECT_EQ(glyph->metrics.horiBearingY, expected.metrics.horiBearingY);
        EXPECT_EQ(glyph->metrics.horiAdvance, expected.metrics.horiAdvance);
        EXPECT_EQ(glyph->metrics.vertBearingX, expected.metrics.vertBearingX);
        EXPECT_EQ(glyph->metrics.vertBearingY, expected.metrics.vertBearingY);
        EXPECT_EQ(glyph->metrics.vertAdvance, expected.metrics.vertAdvance);

        const GlyphTexture& texture = *glyph->texture;
        EXPECT_EQ(texture.width, expected.width);
        EXPECT_EQ(texture.height, expected.rows);
        // However the font uploads its rows, the alignment that later uploads see must still be
        // the default of 4.
        EXPECT_EQ(unpackAlignment(), 4);
        // One 8-bit red channel per texel, matching FreeType's grey coverage.
        EXPECT_EQ(internalFormat(texture), GL_R8);
        EXPECT_EQ(readTexture(texture), expected.bitmap);
        // The glyph's mesh must use exactly the glyph's own texture, and that texture must have a
        // single reference.
        ASSERT_EQ(glyph->mesh->textures.size(), 1u);
        EXPECT_EQ(glyph->mesh->textures[0], glyph->texture);
        EXPECT_EQ(glyph->texture->referenceCount, 1);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Under an orthographic view in window pixels, with the model matrix at the pen
// on the baseline, every texel lands on one pixel: the whole frame shows where
// the quad lies and that the bitmap's top row is its top edge.
TEST_F(FontGLTest, GlyphQuadCoversTheBitmapRectangleFromThePen) {
    // Loaded and given a reference here; decrementAndDelete at the end balances it.
    ComponentShaderBase* shader = texturedShader();
    shader->load();
    shader->incrementReferenceCount();

    Font* f = font(dejaVu, 24.0f, Font::Pixels);
    // Pen at (10, 20), high enough that descenders below the baseline still land inside the
    // 64-pixel frame.
    const int penX = 10;
    const int baseline = 20;
    for (const wchar_t c : {L'M', L'g', L'j'}) { // 'g' and 'j' reach below the baseline, 'j' left of the pen
        SCOPED_TRACE(static_cast<char>(c));
        Glyph* glyph = f->getGlyphForChar(c);
        ASSERT_NE(glyph, nullptr);
        glyph->mesh->setUpVertexAttributes(shader);

        MatrixStack stack;
        // The bottom is 0 and the top is the height, so y grows upward like FreeType's metrics,
        // and one unit is one pixel.
        stack.setProjectionMatrix(glm::ortho(0.0f, float(width), 0.0f, float(height)));
        stack.applyMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(penX, baseline, 0)));
        RenderOptions options;
        options.shader = shader;
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glyph->mesh->render(&stack, &options);

        // The quad spans columns x0 to x0 + w - 1 and rows yTop - h to yTop - 1. With top 17 and h
        // 17 at baseline 20, yTop is 37 and rows 20 to 36 are covered.
        const int x0 = penX + glyph->left;
        const int yTop = baseline + glyph->top;
        const int w = static_cast<int>(glyph->texture->width);
        const int h = static_cast<int>(glyph->texture->height);
        ASSERT_GT(w, 3);
        ASSERT_GT(h, 3);
        const Bytes frame = readPixels(width, height);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Each frame pixel is 4 bytes, indexed with y growing upward to match the
                // projection; byte 0 is red and byte 2 is blue.
                const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * width + x) * 4];
                const bool inside = x >= x0 && x < x0 + w && y < yTop && y >= yTop - h;
                // Inside: the texture's red coverage on black; outside: the blue clear colour.
                const int red = inside ? glyph->texture->data[(yTop - 1 - y) * w + (x - x0)] : 0;
                const int blue = inside ? 0 : 255;
                if (p[0] != red || p[2] != blue) {
                    // Every mismatch is counted, but only the first five are reported, to keep the
                    // output readable.
                    if (++wrong <= 5) {
                        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(p[0]) << "/" << int(p[2])
                                      << " instead of " << red << "/" << blue;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    glUseProgram(0);
    shader->decrementAndDelete();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Text draws glyph after glyph with one shader: each glyph must get its own
// model-view-projection matrix, not the one of the glyph before it.
TEST_F(FontGLTest, TheTextShaderPlacesEveryGlyphOfAFrameAtItsOwnPen) {
    // Red text colour, so covered pixels read red 255 and blue 0 against the blue clear colour.
    auto* text = new ComponentShaderText(true);
    text->incrementReferenceCount();
    text->textComponent->textColor = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    Font* f = font(dejaVu, 16.0f, Font::Pixels);
    struct Placed {
        Glyph* glyph;
        int penX, baseline;
    };
    // Full blocks: every pixel of their quads is covered.
    const std::vector<Placed> placed = {{f->getGlyphForChar(L'\u2588'), 6, 10}, {f->getGlyphForChar(L'\u2588'), 40, 38},
                                        {f->getGlyphForChar(L'\u2589'), 8, 40}};
    // One stack for all glyphs, so a matrix left over from one glyph would show up in the next
    // glyph's placement.
    MatrixStack stack;
    stack.setProjectionMatrix(glm::ortho(0.0f, float(width), 0.0f, float(height)));
    RenderOptions options;
    options.shader = text;
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Pushing and popping around each translation keeps pens from adding up. The same glyph is
    // drawn twice at different pens, which catches a matrix cached per glyph or per shader.
    for (const Placed& p : placed) {
        ASSERT_NE(p.glyph, nullptr);
        p.glyph->mesh->setUpVertexAttributes(text);
        stack.pushMatrix();
        stack.applyMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(p.penX, p.baseline, 0)));
        p.glyph->mesh->render(&stack, &options);
        stack.popMatrix();
    }

    const Bytes frame = readPixels(width, height);
    // Only exact red counts, so partly covered edge pixels would not match.
    const auto isRed = [&](int x, int y) {
        const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * width + x) * 4];
        return p[0] == 255 && p[2] == 0;
    };
    int redPixels = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            redPixels += isRed(x, y) ? 1 : 0;
        }
    }
    int covered = 0;
    for (const Placed& p : placed) {
        SCOPED_TRACE("pen " + std::to_string(p.penX) + ", " + std::to_string(p.baseline));
        const int x0 = p.penX + p.glyph->left;
        const int yTop = p.baseline + p.glyph->top;
        const int w = static_cast<int>(p.glyph->texture->width);
        const int h = static_cast<int>(p.glyph->texture->height);
        // Sampling one pixel in from two corners and at the centre needs quads wider and taller
        // than 4.
        ASSERT_GT(w, 4);
        ASSERT_GT(h, 4);
        for (const auto& [x, y] : {std::pair{x0 + 1, yTop - 2}, std::pair{x0 + w - 2, yTop - h + 1},
                                  std::pair{x0 + w / 2, yTop - h / 2}}) {
            EXPECT_TRUE(isRed(x, y)) << "pixel " << x << ", " << y;
        }
        // The total must equal the red pixel count. That holds only if the three quads do not
        // overlap and every texel is fully covered.
        covered += w * h;
    }
    // Nothing was drawn anywhere else.
    EXPECT_EQ(redPixels, covered);
    glUseProgram(0);
    text->decrementAndDelete();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FontGLTest, EachCharacterIsRenderedOnceAndKeepsItsFirstRendering) {
    Font* f = font(dejaVu, 20.0f, Font::Pixels);
    Glyph* first = f->getGlyphForChar(L'A');
    ASSERT_NE(first, nullptr);
    // The texture name and width are kept to show that a later lookup neither re-renders nor
    // re-uploads.
    const GLuint textureId = first->texture->textureId;
    const unsigned firstWidth = first->texture->width;

    // Another character in the slot stays there unless 'A' is rendered again.
    FT_Load_Char(f->face, 'B', FT_LOAD_RENDER);
    // Puts 'B' in the face's glyph slot; if the lookup below rendered 'A' again, the slot would no
    // longer hold it.
    const FT_UInt slotGlyph = f->face->glyph->glyph_index;
    // Setting size directly changes nothing already cached; the glyph count staying at 1 shows no
    // second entry was made.
    f->size = 40.0f;
    EXPECT_EQ(f->getGlyphForChar(L'A'), first);
    EXPECT_EQ(f->face->glyph->glyph_index, slotGlyph);
    EXPECT_EQ(first->texture->textureId, textureId);
    EXPECT_EQ(first->texture->width, firstWidth);
    EXPECT_EQ(f->glyphs.size(), 1u);

    // A character first asked for now gets the new size.
    ReferenceFace reference(dejaVu);
    // 'V' is first asked for after the change, so it is rendered at 40 pixels, matching a
    // reference rendering at that size.
    Glyph* later = f->getGlyphForChar(L'V');
    EXPECT_EQ(later->texture->width, reference.render(u'V', 40).width);
    EXPECT_EQ(f->glyphs.size(), 2u);
}

// Characters are 16 bits wide: a wide character beyond them reaches the cache
// and FreeType as the same 16-bit code.
TEST_F(FontGLTest, WideCharactersAreCutToSixteenBits) {
    Font* f = font(dejaVu, 20.0f, Font::Pixels);
    // 0x10041 keeps only its low 16 bits, 0x0041, so it becomes 'A' both as the cache key and as
    // the code given to FreeType.
    Glyph* wide = f->getGlyphForChar(static_cast<wchar_t>(0x10041));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->character, u'A');
    EXPECT_EQ(f->getGlyphForChar(L'A'), wide);
    ASSERT_EQ(f->glyphs.size(), 1u);
    EXPECT_EQ(f->glyphs.begin()->first, u'A');

    ReferenceFace reference(dejaVu);
    const Rendering a = reference.render(u'A', 20);
    EXPECT_EQ(Bytes(wide->texture->data, wide->texture->data + wide->texture->numBytes), a.bitmap);

    // resize cuts the same way: 0x10042 loads 'B' into the slot.
    f->resize(static_cast<wchar_t>(0x10042));
    EXPECT_EQ(f->face->glyph->glyph_index, FT_Get_Char_Index(f->face, 'B'));
}

TEST_F(FontGLTest, SpaceHasAnEmptyBitmapAndQuadButAnAdvance) {
    // Runs with both fonts, since each may give a space its own empty bitmap.
    for (const std::string& path : {dejaVu, openSans}) {
        SCOPED_TRACE(path);
        Font* f = font(path, 20.0f, Font::Pixels);
        Glyph* space = f->getGlyphForChar(L' ');
        ASSERT_NE(space, nullptr);
        EXPECT_TRUE(space->loaded);
        EXPECT_EQ(space->texture->width, 0u);
        EXPECT_EQ(space->texture->height, 0u);
        // Even with no texels the glyph gets a GL texture name.
        EXPECT_NE(space->texture->textureId, 0u);
        EXPECT_GT(space->advance.x, 0);
        ASSERT_EQ(space->mesh->vertices.size(), 4u);
        // All four corners at one point make a degenerate quad that draws nothing, while the
        // advance still moves the pen.
        for (const Vertex& v : space->mesh->vertices) {
            EXPECT_EQ(v.x, space->mesh->vertices[0].x);
            EXPECT_EQ(v.y, space->mesh->vertices[0].y);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(FontGLTest, GlyphMeshIsAWhiteQuadWithThePlanesTextureCoordinates) {
    Font* f = font(dejaVu, 20.0f, Font::Pixels);
    Glyph* glyph = f->getGlyphForChar(L'g');
    const GlyphMesh& mesh = *glyph->mesh;
    const float l = static_cast<float>(glyph->left);
    const float t = static_cast<float>(glyph->top);
    const float w = static_cast<float>(glyph->texture->width);
    const float h = static_cast<float>(glyph->texture->height);
    struct Corner {
        float x, y, u, v;
    };
    // Corners run top-left, top-right, bottom-right, bottom-left. v is 0 at the top because
    // texture row 0 is the bitmap's top row, and the bottom edge is t - h because y grows upward.
    const Corner corners[4] = {{l, t, 0, 0}, {l + w, t, 1, 0}, {l + w, t - h, 1, 1}, {l, t - h, 0, 1}};
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(mesh.polygonalDrawMode, static_cast<GLenum>(GL_QUADS));
    // Neither the mesh, the texture nor the glyph releases itself.
    EXPECT_FALSE(mesh.autoRelease);
    EXPECT_FALSE(glyph->texture->autoRelease);
    EXPECT_FALSE(glyph->autoRelease);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vertex& v = mesh.vertices[i];
        EXPECT_EQ(v.x, corners[i].x);
        EXPECT_EQ(v.y, corners[i].y);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.u, corners[i].u);
        EXPECT_EQ(v.v, corners[i].v);
        EXPECT_EQ(v.nz, 1.0f);
        // The vertex colour is white, checked as the four channels summing to 4; the normal faces
        // +z.
        EXPECT_EQ(v.red + v.green + v.blue + v.alpha, 4.0f);
    }
}

// Anti-aliasing changes only the filtering of the quads made after it is set,
// never the coverage FreeType renders.
TEST_F(FontGLTest, AntiAliasingChoosesTheQuadFilterOnly) {
    // Two fonts with the same file and size that differ only in antiAliased.
    Font* plain = font(dejaVu, 18.0f, Font::Pixels, false);
    Font* smooth = font(dejaVu, 18.0f, Font::Pixels, true);
    struct Case {
        const char* name;
        Glyph* glyph;
        GLint filter;
    };
    Glyph* plainGlyph = plain->getGlyphForChar(L'R');
    Glyph* smoothGlyph = smooth->getGlyphForChar(L'R');
    // Switched after 'R' was made, so only glyphs made from now on get linear filtering.
    plain->antiAliased = true;
    Glyph* madeAfterTheSwitch = plain->getGlyphForChar(L'S');
    for (const Case& c : {Case{"default", plainGlyph, GL_NEAREST}, Case{"anti-aliased", smoothGlyph, GL_LINEAR},
                          Case{"switched later", madeAfterTheSwitch, GL_LINEAR}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.glyph->mesh->scaleModeMin, c.filter);
        EXPECT_EQ(c.glyph->mesh->scaleModeMag, c.filter);
        EXPECT_EQ(c.glyph->mesh->wrapMode, GL_CLAMP);
    }
    // 'R' from the plain font keeps the nearest filter it was made with.
    EXPECT_EQ(plainGlyph->mesh->scaleModeMin, GL_NEAREST);
    // Identical texels show that the setting does not reach FreeType's rendering.
    EXPECT_EQ(readTexture(*plainGlyph->texture), readTexture(*smoothGlyph->texture));
}

TEST_F(FontGLTest, UnloadAndReloadRecreateEveryGlyph) {
    Font* f = font(dejaVu, 16.0f, Font::Pixels);
    // Loaded explicitly so unload below has something to release.
    f->load();
    ASSERT_TRUE(f->loaded);
    std::vector<Glyph*> glyphs;
    std::vector<Bytes> before;
    for (const wchar_t c : {L'q', L'1', L'|'}) {
        glyphs.push_back(f->getGlyphForChar(c));
        before.push_back(readTexture(*glyphs.back()->texture));
    }

    // Unloading frees the GL objects and sets their names to 0, but keeps the glyphs and their
    // bitmaps, so a reload can upload them again.
    f->unload();
    EXPECT_FALSE(f->loaded);
    for (Glyph* glyph : glyphs) {
        EXPECT_FALSE(glyph->loaded);
        EXPECT_FALSE(glyph->texture->loaded);
        EXPECT_FALSE(glyph->mesh->loaded);
        EXPECT_EQ(glyph->texture->textureId, 0u);
        EXPECT_EQ(glyph->mesh->vaoId, 0u);
    }
    // A second unload on an unloaded font must not fail or raise a GL error.
    f->unload(); // nothing left to do

    f->load();
    EXPECT_TRUE(f->loaded);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(glyphs[i]->loaded);
        EXPECT_EQ(glIsTexture(glyphs[i]->texture->textureId), GL_TRUE);
        EXPECT_EQ(glIsVertexArray(glyphs[i]->mesh->vaoId), GL_TRUE);
        EXPECT_FALSE(glyphs[i]->mesh->dirty);
        // The reloaded texels match those before the unload, so the kept bitmaps were uploaded
        // again rather than re-rendered differently.
        EXPECT_EQ(readTexture(*glyphs[i]->texture), before[i]);
    }
    const GLuint id = glyphs[0]->texture->textureId;
    // Loading an already loaded font keeps the existing texture name.
    f->load();
    EXPECT_EQ(glyphs[0]->texture->textureId, id);

    // A glyph asked for while its font is unloaded comes back loaded.
    f->unload();
    // Only the glyph asked for is reloaded; '1' stays unloaded.
    EXPECT_EQ(f->getGlyphForChar(L'q'), glyphs[0]);
    EXPECT_TRUE(glyphs[0]->loaded);
    EXPECT_FALSE(glyphs[1]->loaded);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FontGLTest, AGlyphThatCannotBeMadeIsReportedAndLeavesNoEntry) {
    Font* f = font(dejaVu, 40.0f, Font::Pixels);
    f->load();
    Glyph* a = f->getGlyphForChar(L'A');
    LogCapture log;
    {
        // While this object lives, allocations are refused; 'W' is not cached, so making it needs
        // memory and fails.
        FailingAllocations failing;
        EXPECT_EQ(f->getGlyphForChar(L'W'), nullptr);
        EXPECT_GE(failing.refused(), 1);
        // A cached glyph needs no memory.
        EXPECT_EQ(f->getGlyphForChar(L'A'), a);
    }
    // Exactly one error names the character by its code point.
    EXPECT_EQ(log.texts(Log::Level::Error),
              std::vector<std::string>{"The glyph for character U+0057 could not be made: out of memory."});
    // A failed glyph leaves no cache entry, so it is tried again the next time it is asked for.
    EXPECT_EQ(f->glyphs.count(u'W'), 0u);
    EXPECT_EQ(f->glyphs.size(), 1u);
    // Cycling the font between the failure and the retry must neither log anything nor bring back
    // an entry for 'W'.
    f->unload();
    f->load();

    // With memory again the glyph is made as usual.
    Glyph* w = f->getGlyphForChar(L'W');
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(readTexture(*w->texture), ReferenceFace(dejaVu).render(u'W', 40).bitmap);
    // Nothing beyond the single earlier error was logged.
    EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(FontGLTest, AFontThatDidNotOpenGivesNoGlyphs) {
    ScratchDir scratch;
    scratch.write("notafont.ttf", "these bytes are no font");
    scratch.write("empty.ttf", "");
    // Each says what was wrong and what to do.
    const struct {
        std::string path;
        std::string message;
        // A nonzero value injects an open error. It makes FailingOpen refuse the path once.
        int openFails = 0; // the error the open fails with, before the system is asked
        // A nonzero value injects a read error starting at half the file's size, so the open
        // succeeds and the read fails partway.
        int readFails = 0; // the error its reads fail with from its middle on, as the disk's would
    } cases[] = {
        {"/nonexistent/orva/font.ttf",
         "File \"/nonexistent/orva/font.ttf\" could not be opened for reading (No such file or directory). Put the "
         "font file there, or name one that is."},
        {"notafont.ttf",
         "Couldn't load font: notafont.ttf is no font FreeType can read (invalid stream operation). Use a TrueType "
         "or OpenType font file."},
        {"empty.ttf", "Couldn't load font: empty.ttf is empty. Use a TrueType or OpenType font file."},
        {std::string(TOWER_SOURCE_DIR) + "/docs/screenshot.png",
         "Couldn't load font: " + std::string(TOWER_SOURCE_DIR) +
             "/docs/screenshot.png is no font FreeType can read (unknown file format). Use a TrueType or OpenType "
             "font file."},
        // A good font, but the process has no descriptor left: the font is not to blame.
        {dejaVu,
         "File \"" + dejaVu + "\" could not be opened for reading (Too many open files). " + orva::adviceFor(EMFILE),
         EMFILE},
        {dejaVu, "File \"" + dejaVu + "\" could not be read (Input/output error). " + orva::adviceFor(EIO), 0, EIO},
    };
    for (const auto& c : cases) {
        const std::string& path = c.path;
        SCOPED_TRACE(path);
        LogCapture log;
        // Errors are logged instead of ending the program, so each case can inspect the font
        // afterwards; the death test below covers the other setting.
        Log::throwOnError = false;
        Font* f = nullptr;
        {
            const FailingOpen failing(c.openFails != 0 ? path : "", c.openFails);
            const FailingRead unread(c.readFails != 0 ? path : "", c.readFails,
                                     c.readFails != 0 ? std::filesystem::file_size(path) / 2 : 0);
            f = new Font(path, 12.0f, Font::Pixels, false);
            // The injected open error must be used exactly once, and only in the cases that set
            // one.
            EXPECT_EQ(failing.refused(), c.openFails != 0 ? 1 : 0);
        }
        // Construction logs exactly one error, with the given message.
        EXPECT_EQ(log.texts(Log::Level::Error), std::vector<std::string>{c.message});
        // A font with no face gives no glyphs and caches nothing. resize, load and unload still
        // run, and the loaded flag still follows load and unload.
        EXPECT_EQ(f->face, nullptr);
        EXPECT_EQ(f->getGlyphForChar(L'A'), nullptr);
        EXPECT_TRUE(f->glyphs.empty());
        f->resize(L'X');
        f->load();
        EXPECT_TRUE(f->loaded);
        f->unload();
        EXPECT_FALSE(f->loaded);
        delete f;
        // Nothing further was logged after construction.
        EXPECT_EQ(log.entries().size(), 1u);
    }
}

// At 10 pixels per em, an em of 16 units where the outlines are drawn for
// 2048 makes 'X' some 800 x 900 pixels: a font made so would take seconds and
// megabytes a character, and at larger sizes gigabytes.
TEST_F(FontGLTest, AGlyphFarLargerThanItsEmShowsNothingButKeepsItsAdvance) {
    ScratchDir scratch;
    // A patched font with an em of 16 units while its outlines are unchanged.
    scratch.write("tiny-em.ttf", withUnitsPerEm(openSans, 16));
    LogCapture log;
    Font* f = font("tiny-em.ttf", 10.0f, Font::Pixels);
    for (const wchar_t c : {L'X', L'W'}) {
        Glyph* glyph = f->getGlyphForChar(c);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->texture->width, 0u);
        EXPECT_EQ(glyph->texture->height, 0u);
        // The slot's bitmap buffer stays empty, so FreeType never rendered the glyph.
        EXPECT_EQ(f->face->glyph->bitmap.buffer, nullptr);
        // The advance still exceeds 10 pixels, 640 in 26.6 units, so text keeps its spacing.
        EXPECT_GT(glyph->advance.x, 10 * 64);
        for (const Vertex& v : glyph->mesh->vertices) {
            EXPECT_EQ(v.x, glyph->mesh->vertices[0].x);
            EXPECT_EQ(v.y, glyph->mesh->vertices[0].y);
        }
    }
    const std::vector<std::string> warnings = log.texts(Log::Level::Warning);
    // Exactly one warning is logged, for 'X', the first oversized glyph; 'W' adds none.
    ASSERT_EQ(warnings.size(), 1u);
    // rfind at position 0 returns 0 only when the text starts with this prefix.
    EXPECT_EQ(warnings[0].rfind("Font \"tiny-em.ttf\": the glyph for U+0058 would be ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("pixels at 10 pixels per em, larger than 8 ems"), std::string::npos) << warnings[0];
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without the fixture there is no window, but the font still needs the engine's FreeType library
// to exist.
TEST(FontDeathTest, AMissingFontEndsTheProgramWhenErrorsAreFatal) {
    FreeTypeLibrary freeType;
    EXPECT_EXIT(
        {
            Log::throwOnError = true;
            Font font("/nonexistent/orva/font.ttf", 12.0f, Font::Pixels, false);
        },
        testing::ExitedWithCode(1), "error: File \"/nonexistent/orva/font.ttf\" could not be opened for reading");
}

// FreeType may pad its rows or store them bottom-up; the texture's rows are
// tight and top-down either way.
TEST(GlyphTextureTest, CopiesRowsAtTheBitmapsPitch) {
    // Three rows of two pixels, each row padded to four bytes; 9 marks padding.
    std::vector<unsigned char> padded = {1, 2, 9, 9, 3, 4, 9, 9, 5, 6, 9, 9};
    // The same rows stored bottom row first.
    std::vector<unsigned char> bottomUp = {5, 6, 9, 9, 3, 4, 9, 9, 1, 2, 9, 9};
    // GlyphTexture copies the bitmap into tight, top-down rows when it is constructed and does not
    // upload it; no GL context is needed.
    struct Case {
        const char* name;
        unsigned char* buffer;
        int pitch;
    };
    // With pitch 4, rows start at offsets 0, 4 and 8. With pitch -4 the top row is the last in
    // memory, so rows 1,2 / 3,4 / 5,6 come from offsets 8, 4 and 0. The 9s are never copied.
    for (const Case& c : {Case{"padded", padded.data(), 4}, Case{"bottom-up", bottomUp.data(), -4}}) {
        SCOPED_TRACE(c.name);
        FT_Bitmap bitmap{};
        bitmap.width = 2;
        bitmap.rows = 3;
        bitmap.pitch = c.pitch;
        bitmap.buffer = c.buffer;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        GlyphTexture texture(bitmap);
        EXPECT_EQ(texture.channels, 1u);
        EXPECT_EQ(texture.numBytes, 6u);
        EXPECT_EQ(Bytes(texture.data, texture.data + texture.numBytes), (Bytes{1, 2, 3, 4, 5, 6}));
        EXPECT_FALSE(texture.loaded);
    }
}

// Bitmap-only fonts render one bit per pixel, leftmost pixel in the high bit;
// each row's unused low bits may hold anything. Other layouts are not read at all.
TEST(GlyphTextureTest, ExpandsMonoBitmapsAndTakesOtherModesAsEmpty) {
    // Ten pixels a row in two bytes; the first layout pads rows to three bytes.
    // Row 0: X.X.X.X.X. / row 1: .XXXXXXXX. with every unused bit set.
    std::vector<unsigned char> monoPadded = {0xAA, 0xBF, 0x77, 0x7F, 0xBF, 0x77};
    // Two bytes per row with no padding, stored bottom row first.
    std::vector<unsigned char> monoBottomUp = {0x7F, 0xBF, 0xAA, 0xBF};
    // Filled bytes that the unsupported modes must never read.
    std::vector<unsigned char> anyBytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Each set bit becomes 255 and each clear bit 0, ten per row. Pixel 0 comes from the high bit
    // of a row's first byte, and pixels 8 and 9 from the top two bits of its second byte.
    const Bytes expanded = {255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0};
    struct Case {
        const char* name;
        unsigned char pixelMode;
        unsigned char* buffer;
        int pitch;
        unsigned width;
        unsigned rows;
        Bytes pixels;
    };
    // The one-pixel case reads only the high bit of the first byte. Grey 2, grey 4, LCD and BGRA
    // bitmaps, and grey with no buffer, all give a 0 x 0 texture with no bytes that still reports
    // one channel.
    const std::vector<Case> cases = {
        {"mono, padded rows", FT_PIXEL_MODE_MONO, monoPadded.data(), 3, 10, 2, expanded},
        {"mono, bottom-up", FT_PIXEL_MODE_MONO, monoBottomUp.data(), -2, 10, 2, expanded},
        {"mono, one pixel", FT_PIXEL_MODE_MONO, monoBottomUp.data(), 1, 1, 1, Bytes{0}},
        {"2-bit grey", FT_PIXEL_MODE_GRAY2, anyBytes.data(), 2, 8, 4, {}},
        {"4-bit grey", FT_PIXEL_MODE_GRAY4, anyBytes.data(), 2, 4, 4, {}},
        {"LCD", FT_PIXEL_MODE_LCD, anyBytes.data(), 4, 3, 2, {}},
        {"colour", FT_PIXEL_MODE_BGRA, anyBytes.data(), 8, 2, 1, {}},
        {"grey without a buffer", FT_PIXEL_MODE_GRAY, nullptr, 4, 4, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FT_Bitmap bitmap{};
        bitmap.width = c.width;
        bitmap.rows = c.rows;
        bitmap.pitch = c.pitch;
        bitmap.buffer = c.buffer;
        bitmap.pixel_mode = c.pixelMode;
        GlyphTexture texture(bitmap);
        // An empty expected result marks a bitmap that must not be read, so its size must come out
        // as 0 x 0.
        const bool read = !c.pixels.empty();
        EXPECT_EQ(texture.width, read ? c.width : 0u);
        EXPECT_EQ(texture.height, read ? c.rows : 0u);
        EXPECT_EQ(texture.channels, 1u);
        ASSERT_EQ(texture.numBytes, c.pixels.size());
        EXPECT_EQ(Bytes(texture.data, texture.data + texture.numBytes), c.pixels);
    }
}
