#include "rendering/Font.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "rendering/Glyph.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace {

// Truncates toward zero. Beyond the integer's range the bare conversion is
// undefined, so a size read from a file saturates there instead; NaN gives 0.
template <typename Int>
Int truncated(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<float>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    if (value <= static_cast<float>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    return static_cast<Int>(value);
}

const char* const useAFontFile = "Use a TrueType or OpenType font file.";

// FreeType's own words for its error codes ("unknown file format"): its
// error header read once more, as a table.
#undef FTERRORS_H_
#define FT_ERRORDEF(code, value, text) {code, text},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const struct {
    int code;
    const char* text;
} freeTypeReasons[] =
#include FT_ERRORS_H

std::string freeTypeReason(FT_Error error) {
    for (const auto& reason : freeTypeReasons) {
        if (reason.text != nullptr && reason.code == error) {
            return reason.text;
        }
    }
    return "error " + std::to_string(error);
}

// A character as messages name it: "U+0058".
std::string characterCode(wchar_t c) {
    char code[16];
    std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(static_cast<char16_t>(c)));
    return code;
}

int monitorDpi() {
    if (orva::monitor == nullptr) {
        return Font::fallbackDpi;
    }
    int widthMm = 0;
    glfwGetMonitorPhysicalSize(orva::monitor, &widthMm, nullptr);
    const GLFWvidmode* mode = glfwGetVideoMode(orva::monitor);
    return mode != nullptr ? Font::dotsPerInch(widthMm, mode->width) : Font::fallbackDpi;
}

int frameBufferHeight() {
    int height = 0;
    if (orva::window != nullptr) {
        glfwGetFramebufferSize(orva::window, nullptr, &height);
    }
    return height;
}

} // namespace

Font::Font(const std::string& path, float size, int unit, bool autoRelease)
    : NodeResource(autoRelease), path(path), unit(unit), size(size) {
    // Read here rather than by FreeType, so a pipe, a device or a file of
    // gigabytes is refused before anything is read.
    orva::FileRead read = orva::readRegularFile(path, orva::fontFile);
    if (!read.ok) {
        Log::error(orva::withAdviceFor("File \"" + path + "\" " + read.problem, read.error,
                                       read.denied()    ? "Let this user read it."
                                       : read.missing() ? "Put the font file there, or name one that is."
                                                        : useAFontFile));
        return;
    }
    faceBytes = std::move(read.content);
    const FT_Error error = FT_New_Memory_Face(orva::freeTypeLibrary, reinterpret_cast<const FT_Byte*>(faceBytes.data()),
                                              static_cast<FT_Long>(faceBytes.size()), 0, &face);
    if (error != 0) {
        face = nullptr;
        const bool empty = faceBytes.empty();
        faceBytes.clear();
        faceBytes.shrink_to_fit();
        Log::error("Couldn't load font: " + path +
                   (empty ? " is empty. " : " is no font FreeType can read (" + freeTypeReason(error) + "). ") +
                   useAFontFile);
    }
}

Font::~Font() {
    for (const auto& entry : glyphs) {
        delete entry.second;
    }
    if (face != nullptr) {
        FT_Done_Face(face);
    }
}

void Font::load() {
    if (loaded) {
        return;
    }
    for (const auto& entry : glyphs) {
        entry.second->load();
    }
    NodeLoadable::load();
}

void Font::unload() {
    if (!loaded) {
        return;
    }
    for (const auto& entry : glyphs) {
        entry.second->unload();
    }
    NodeLoadable::unload();
}

Glyph* Font::getGlyphForChar(wchar_t c) {
    ++glyphRequests;
    if (face == nullptr) {
        return nullptr;
    }
    const char16_t character = static_cast<char16_t>(c);
    const auto cached = glyphs.find(character);
    Glyph* glyph = cached != glyphs.end() ? cached->second : nullptr;
    if (glyph == nullptr) {
        resize(character);
        // Made before it enters the cache, so a glyph that cannot be made leaves no entry behind.
        std::unique_ptr<Glyph> made;
        try {
            made = std::make_unique<Glyph>(face->glyph, character, antiAliased);
        } catch (const std::bad_alloc&) {
            Log::error("The glyph for character " + characterCode(character) + " could not be made: out of memory.");
            return nullptr;
        }
        glyph = made.get();
        glyphs[character] = glyph;
        made.release();
    }
    glyph->load();
    return glyph;
}

void Font::resize(wchar_t c) {
    if (face == nullptr) {
        return;
    }
    // FreeType's failures are ignored: a character the face lacks comes out as glyph 0.
    if (unit == Points) {
        const FT_UInt dpi = static_cast<FT_UInt>(monitorDpi());
        FT_Set_Char_Size(face, 0, charSize(size), dpi, dpi);
    } else {
        const int height = unit == PercentOfWindowHeight ? frameBufferHeight() : 0;
        FT_Set_Pixel_Sizes(face, 0, pixelHeight(size, unit, height));
    }
    // Loaded, then rendered only once its size is known to be a glyph's: the
    // same as FT_LOAD_RENDER for every glyph that passes.
    const FT_GlyphSlot slot = face->glyph;
    if (FT_Load_Char(face, static_cast<char16_t>(c), FT_LOAD_DEFAULT) != 0 ||
        slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        return;
    }
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    const FT_Pos em = std::max(face->size->metrics.x_ppem, face->size->metrics.y_ppem);
    // In 26.6, with a pixel of rounding on each side.
    const FT_Pos largest = (static_cast<FT_Pos>(maxGlyphEms) * em + 2) * 64;
    if (box.xMax - box.xMin <= largest && box.yMax - box.yMin <= largest) {
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
        return;
    }
    // No pixels, as for a space.
    slot->bitmap.width = 0;
    slot->bitmap.rows = 0;
    if (!warnedOfLargeGlyph) {
        warnedOfLargeGlyph = true;
        Log::warn("Font \"" + path + "\": the glyph for " + characterCode(c) + " would be " +
                  std::to_string((box.xMax - box.xMin) / 64) + " x " + std::to_string((box.yMax - box.yMin) / 64) +
                  " pixels at " + std::to_string(em) + " pixels per em, larger than " +
                  std::to_string(maxGlyphEms) + " ems; such glyphs show nothing. Use another font file.");
    }
}

int Font::dotsPerInch(int physicalWidthMm, int modeWidthPixels) {
    if (physicalWidthMm <= 0) {
        return fallbackDpi;
    }
    return truncated<int>(static_cast<float>(modeWidthPixels) / (static_cast<float>(physicalWidthMm) / 25.4f));
}

FT_F26Dot6 Font::charSize(float points) {
    return truncated<int>(points * 64.0f);
}

FT_UInt Font::pixelHeight(float size, int unit, int frameBufferHeight) {
    float pixels = size;
    if (unit == PercentOfWindowHeight) {
        pixels = (size * 0.01f) * static_cast<float>(frameBufferHeight);
    }
    // A negative height saturates at 0 instead of wrapping round to a huge one.
    return truncated<FT_UInt>(pixels);
}
