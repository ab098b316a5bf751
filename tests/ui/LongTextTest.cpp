#include "LongText.h"
#include "TextAreaFixture.h"

#include "rendering/Font.h"
#include "shaders/ComponentShaderText.h"
#include "ui/TextArea.h"
#include "ui/TextLabel.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::size_t megabyte = 1u << 20;

} // namespace

// The work of a layout is counted as the glyphs it asks the font for: every
// measurement and every placement is one request.
class LongTextTest : public TextAreaFixture {
protected:
    // Glyph requests of one setText.
    std::uint64_t requestsFor(TextArea& a, const std::wstring& text) {
        const std::uint64_t before = font->glyphRequests;
        a.setText(text);
        return font->glyphRequests - before;
    }
};

// One wrap mode a case: each lays out thousands of glyph elements, which
// takes long under the sanitizers.
class LongTextModeTest : public LongTextTest, public ::testing::WithParamInterface<int> {};
using LongTextWrappingTest = LongTextModeTest;
using LongTextAreaTest = LongTextModeTest;

TEST_P(LongTextWrappingTest, WrappingWorkGrowsWithTheTextNotWithItsSquare) {
    const int mode = GetParam();
    // 25 characters a line: measuring the whole rest of the text for
    // every line would ask for about the line count times the length,
    // some 60 times the bound below for the longest text here.
    auto a = area(250, mode);
    for (const std::size_t length : {500u, 2000u, 6000u}) {
        SCOPED_TRACE(length);
        const std::wstring text = prose(length);
        const std::uint64_t requests = requestsFor(*a, text);
        // Each character measured and placed once, and the word that
        // ends a line measured once more on the next: well under four
        // requests a character.
        EXPECT_LE(requests, 4 * text.size());
        // The lines together take the whole text, each its own part.
        std::wstring taken;
        for (const TextLabel* line : a->usedLines) {
            taken += line->text;
            EXPECT_TRUE(line->textRemainder.empty());
        }
        EXPECT_EQ(taken, text);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LongTextWrappingTest,
                         ::testing::Values(TextLabel::WORD_WRAP, TextLabel::CHARACTER_WRAP, TextLabel::ELLIPSIS));

TEST_P(LongTextAreaTest, AMegabyteOfTextLaysOutOnlyWhatTheAreaPlaces) {
    const std::wstring text = prose(megabyte);
    const std::wstring start = text.substr(0, 64 * 1024);
    const int mode = GetParam();
    auto a = area(250, mode);
    const std::uint64_t requests = requestsFor(*a, text);
    const std::size_t shown = glyphsShown(*a);
    // The area stops at the line that reaches its share of glyph elements.
    EXPECT_GE(shown, TextArea::maxGlyphs);
    EXPECT_LE(shown, TextArea::maxGlyphs + TextLabel::maxGlyphs);
    EXPECT_LE(requests, 4 * shown + 64);
    EXPECT_EQ(a->getText(), text) << "the text itself is kept whole";
    // The same work as for the text's first 64 KB: nothing past what
    // is placed is looked at.
    auto b = area(250, mode);
    EXPECT_EQ(requestsFor(*b, start), requests);
    EXPECT_EQ(b->textDisplayed, a->textDisplayed);
    // Laid out again, the pooled lines and glyph elements serve.
    EXPECT_EQ(requestsFor(*a, text), requests);
    EXPECT_EQ(glyphsShown(*a), shown);
}

INSTANTIATE_TEST_SUITE_P(Modes, LongTextAreaTest,
                         ::testing::Values(TextLabel::WORD_WRAP, TextLabel::CHARACTER_WRAP, TextLabel::NO_WRAP,
                                           TextLabel::ELLIPSIS));

TEST_F(LongTextTest, AMegabyteWordOrLineIsMeasuredOnlyAsFarAsItCouldFit) {
    // One word of a megabyte fits no line: it is broken line by line, each
    // line measuring it up to the width, until the area has its share of
    // glyph elements.
    const std::wstring word(megabyte, L'w');
    auto a = area(250, TextLabel::WORD_WRAP);
    const std::uint64_t requests = requestsFor(*a, word);
    const std::size_t shown = glyphsShown(*a);
    EXPECT_GE(shown, TextArea::maxGlyphs);
    EXPECT_LE(shown, TextArea::maxGlyphs + 24);
    EXPECT_LE(requests, 4 * shown + 64);
    // Each line as wide as a line of words can be: a space short of the area.
    for (const TextLabel* line : a->usedLines) {
        EXPECT_EQ(line->textDisplayed, std::wstring(24, L'w') + L"\n");
    }

    // A label alone, as wide as its text, stops at its own share of glyph
    // elements and keeps the rest as its remainder.
    const std::wstring text = prose(megabyte);
    for (const int mode :
         {TextLabel::NO_WRAP, TextLabel::WORD_WRAP, TextLabel::CHARACTER_WRAP, TextLabel::ELLIPSIS}) {
        SCOPED_TRACE(mode);
        TextLabel label(nullptr, font, textShader);
        label.wrapMode = mode;
        const std::uint64_t before = font->glyphRequests;
        label.setText(text);
        const std::size_t placed = label.usedGlyphs.size();
        EXPECT_LE(placed, TextLabel::maxGlyphs);
        EXPECT_GE(placed + 10, TextLabel::maxGlyphs);
        EXPECT_LE(font->glyphRequests - before, 2 * TextLabel::maxGlyphs + 16);
        std::wstring shown = label.textDisplayed;
        if (!shown.empty() && shown.back() == L'\n') {
            shown.pop_back();
        }
        if (mode == TextLabel::ELLIPSIS) {
            // Cut where the cap leaves room for the three full stops.
            ASSERT_EQ(shown.substr(shown.size() - 3), L"...");
            shown.resize(shown.size() - 3);
        }
        EXPECT_EQ(shown + label.textRemainder, text) << "what it placed and what it kept make the text";
    }
}
