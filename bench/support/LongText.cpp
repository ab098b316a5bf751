/*
 * Builds filler text for text benchmarks and counts the glyph elements a TextArea's lines hold.
 */
#include "LongText.h"

#include "ui/TextArea.h"
#include "ui/TextLabel.h"

std::wstring prose(std::size_t length) {
    std::wstring text;
    text.reserve(length + 10);
    for (std::size_t word = 0; text.size() < length; ++word) {
        // Word 0 is "a", word 1 is "bb" and word 9 is a single "j". The last word may overshoot
        // length by up to ten characters, hence the reserve.
        text.append(1 + word % 9, static_cast<wchar_t>(L'a' + word % 26));
        text += L' ';
    }
    return text;
}

std::size_t glyphsShown(const TextArea& area) {
    std::size_t n = 0;
    for (const TextLabel* line : area.usedLines) {
        n += line->usedGlyphs.size();
    }
    return n;
}
