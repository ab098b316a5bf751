#pragma once

#include "core/NodeResource.h"

#include <cstdint>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <map>
#include <string>

class Glyph;

// One FreeType face at one size, with a cache of its rendered characters.
// Characters are 16-bit here: wider ones are cut to their low 16 bits before
// they reach the cache or FreeType, so both always see the same code.
class Font : public NodeResource {
public:
    enum Unit : std::int32_t {
        PercentOfWindowHeight = 0,
        Points = 1,
        // Any other value means pixels too; the font assets use 2.
        Pixels = 2,
    };

    // Used when the monitor cannot tell its physical width.
    static constexpr int fallbackDpi = 96;
    // The widest and tallest a glyph may be, in ems of its size: real fonts
    // stay within 5 (a mathematical font's largest brackets), while a font
    // whose header claims a tiny em would render each character into a bitmap
    // of hundreds of megabytes.
    static constexpr unsigned maxGlyphEms = 8;

    // Null when the file could not be opened; such a font gives no glyphs.
    FT_Face face = nullptr;
    // The font file, as messages name it.
    std::string path;
    // The font file, which FreeType reads from for as long as the face lives.
    std::string faceBytes;
    // The factor text layouts apply to the face's line height.
    float lineSpacing = 1.0f;
    std::int32_t unit;
    // Owns the glyphs.
    std::map<char16_t, Glyph*> glyphs;
    // Decides the filtering of glyph quads made from now on.
    bool antiAliased = false;
    float size;
    // Calls of getGlyphForChar so far: what text layout asks of the font, and
    // so the measure of its work.
    std::uint64_t glyphRequests = 0;

    Font(const std::string& path, float size, int unit, bool autoRelease);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() override;

    void load() override;
    void unload() override;

    // The cached glyph for c, rendered and loaded on first request; null when
    // the font has no face, or (with an error) when there is no memory to make it.
    Glyph* getGlyphForChar(wchar_t c);
    // Sets the face's size from size and unit, then renders c into the face's
    // glyph slot. Text layouts call it before reading the face's size metrics.
    // A glyph larger than maxGlyphEms both ways is left without pixels (it
    // keeps its advance), with a warning naming the font the first time.
    void resize(wchar_t c);

    // Horizontal dots per inch, truncated; fallbackDpi without a physical width.
    static int dotsPerInch(int physicalWidthMm, int modeWidthPixels);
    // A point size as FreeType's 26.6 character size, truncated (saturating at
    // the int range).
    static FT_F26Dot6 charSize(float points);
    // The pixel height for any unit but points: size itself, or size percent of
    // the frame buffer's height for unit 0; truncated, 0 for a negative size,
    // saturating at the top of the range.
    static FT_UInt pixelHeight(float size, int unit, int frameBufferHeight);

private:
    bool warnedOfLargeGlyph = false;
};
