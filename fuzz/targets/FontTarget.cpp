#include "MemoryFile.h"
#include "TargetEntries.h"

#include "core/Platform.h"
#include "rendering/Font.h"
#include "rendering/GlyphTexture.h"

#include <cstdlib>

namespace fuzz {

namespace {

// A text as the build panel shows them: letters, digits, signs, a space, a
// character outside Latin-1 and one the face surely lacks.
const wchar_t sampleText[] = L"Tower +10 money/trip, 4% g\u00e9\u2191\uffff";

struct SampleSize {
    float size;
    int unit;
};

// The game's 12 px, a large pixel size and a size in points (at the fallback
// DPI, as no monitor exists here).
const SampleSize sampleSizes[] = {{12.0f, Font::Pixels}, {96.0f, Font::Pixels}, {10.0f, Font::Points}};

} // namespace

// A font file as a font entry meets it: read whole and opened from memory by
// FreeType, then used as a text label uses it at a few sizes: 'X' rendered for
// the line height, then each character rendered and its bitmap copied into a
// glyph texture. The glyph's GL texture and quad need a context, which the
// fuzzer has not; what goes into them is made here.
int fuzzFont(const std::uint8_t* data, std::size_t size) {
    if (orva::freeTypeLibrary == nullptr && FT_Init_FreeType(&orva::freeTypeLibrary) != 0) {
        std::abort();
    }
    const MemoryFile file(data, size);
    Font font(file.path(), sampleSizes[0].size, sampleSizes[0].unit, false);
    if (font.face == nullptr) {
        return 0;
    }
    for (const SampleSize& sample : sampleSizes) {
        font.size = sample.size;
        font.unit = sample.unit;
        font.resize(L'X');
        for (const wchar_t* c = sampleText; *c != 0; ++c) {
            font.resize(*c);
            const GlyphTexture texture(font.face->glyph->bitmap);
        }
    }
    return 0;
}

} // namespace fuzz
