/*
 * Checks how TextLabel lays out text with a font whose glyphs below 128 all advance 10 pixels, so
 * each expected width is ten times a glyph count. A table of cases runs each wrap mode through
 * setText and then through updateText, comparing the displayed text, the remainder, the placed
 * glyphs and the line width. Other tests cover glyph positions and line height, how narrow strings
 * widen, reuse of glyph elements through the pool, a font whose face failed to load, and a
 * rendered frame.
 */
#include "LogCapture.h"
#include "UITest.h"

#include "core/Log.h"
#include "core/Platform.h"
#include "core/Transform.h"
#include "rendering/Font.h"
#include "shaders/ComponentShaderText.h"
#include "shaders/ShaderComponentText.h"
#include "ui/TextArea.h"
#include "ui/TextLabel.h"
#include "ui/UIGlyph.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Joins the characters of usedGlyphs in order; a consumed line feed gets no glyph and the ellipsis
// dots do, so this can differ from textDisplayed.
std::wstring shownCharacters(const TextLabel& label) {
    std::wstring shown;
    for (const UIGlyph* glyph : label.usedGlyphs) {
        shown += glyph->character;
    }
    return shown;
}

// The line height of the face at 20 pixels, from FreeType directly.
float referenceLineHeight() {
    // Opens the test face at the 20 pixel size the fixture fonts use; metrics.height is in 26.6
    // fixed point, hence the division by 64.
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Face(orva::freeTypeLibrary, uiTestFontPath.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 20);
    const float height = static_cast<float>(face->size->metrics.height) / 64.0f;
    FT_Done_Face(face);
    return height;
}

} // namespace

class TextLabelTest : public UITest {
protected:
    Font* font = nullptr;

    void SetUp() override {
        UITest::SetUp();
        // An advance of 10 makes each case's width arithmetic exact.
        font = fixedAdvanceFont(10);
    }

    // A fresh label with a null first argument, sharing the fixture's font and text shader.
    std::unique_ptr<TextLabel> label() { return std::make_unique<TextLabel>(nullptr, font, textShader); }
};

TEST_F(TextLabelTest, EachWrapModePlacesWhatFitsAndKeepsTheRest) {
    using T = TextLabel;
    // consumed is what updateText returns when run again after clearGlyphs; glyphs lists the
    // characters that got an element.
    struct Case {
        const char* name;
        int mode;
        float width;
        std::wstring text;
        unsigned consumed;
        std::wstring displayed;
        std::wstring remainder;
        std::wstring glyphs;
    };
    // Example: character wrap at width 25 places a (10) and b (20), while c would reach 30, so
    // "ab" shows and "cdef" remains. Ellipsis at 50 fits "ab..." as five 10-pixel glyphs. Mode 7
    // matches no named mode.
    const std::vector<Case> cases = {
        {"no wrap skips line feeds", T::NO_WRAP, automatic, L"ab\ncd", 5, L"ab\ncd", L"", L"abcd"},
        {"no wrap ignores the width", T::NO_WRAP, 15, L"abc", 3, L"abc", L"", L"abc"},
        {"characters up to the width", T::CHARACTER_WRAP, 25, L"abcdef", 2, L"ab", L"cdef", L"ab"},
        {"characters, automatic width", T::CHARACTER_WRAP, automatic, L"abcdef", 6, L"abcdef", L"", L"abcdef"},
        {"characters end at a line feed", T::CHARACTER_WRAP, 100, L"a\nbc", 2, L"a\n", L"bc", L"a"},
        {"narrower than one character", T::CHARACTER_WRAP, 5, L"abc", 0, L"", L"abc", L""},
        {"words: the next does not fit", T::WORD_WRAP, 100, L"hello world", 6, L"hello \n", L"world", L"hello "},
        {"words: all fit, one past the end", T::WORD_WRAP, 100, L"ab cd", 6, L"ab cd", L"", L"ab cd"},
        {"words: a line feed inside", T::WORD_WRAP, 100, L"ab\ncd ef", 3, L"ab\n", L"cd ef", L"ab"},
        {"words: a line feed ends the word before it", T::WORD_WRAP, 100, L"ab\ncdefghijklmnop", 3, L"ab\n",
         L"cdefghijklmnop", L"ab"},
        {"words: one too wide for the line goes to the next", T::WORD_WRAP, 50, L"ab cdefghij", 3, L"ab \n",
         L"cdefghij", L"ab "},
        // Broken with the room for a space kept, as a line of words keeps it.
        {"words: one too wide for any line is broken", T::WORD_WRAP, 30, L"abcdef gh", 2, L"ab\n", L"cdef gh",
         L"ab"},
        {"words narrower than one character", T::WORD_WRAP, 5, L"abc", 0, L"\n", L"abc", L""},
        {"ellipsis where the rest would not fit", T::ELLIPSIS, 50, L"abcdefgh", 2, L"ab...", L"cdefgh", L"ab..."},
        {"ellipsis, automatic width", T::ELLIPSIS, automatic, L"abcdefgh", 8, L"abcdefgh", L"", L"abcdefgh"},
        {"ellipsis narrower than one character", T::ELLIPSIS, 20, L"abc", 0, L"...", L"abc", L"..."},
        {"an unknown mode places nothing", 7, 100, L"abc", 0, L"", L"abc", L""},
    };
    // A new label for each case keeps one case's glyphs and pool from reaching the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = label();
        l->wrapMode = c.mode;
        // Leaving the width unset keeps it automatic, so the label takes its width from its text.
        if (c.width != automatic) {
            l->setPixelWidth(c.width);
        }
        l->setText(c.text);
        EXPECT_EQ(l->textDisplayed, c.displayed);
        EXPECT_EQ(l->textRemainder, c.remainder);
        EXPECT_EQ(shownCharacters(*l), c.glyphs);
        // For example, "ab..." places five glyphs, so lineWidth is 50.
        EXPECT_FLOAT_EQ(l->lineWidth, 10.0f * static_cast<float>(c.glyphs.size()));
        EXPECT_FALSE(l->updateRequired);

        // Consumed counts may exceed the placed glyphs: "a\nbc" consumes the line feed too (2),
        // and "ab cd" reports 6 for five characters.
        l->clearGlyphs();
        EXPECT_EQ(l->updateText(), c.consumed);
    }
}

TEST_F(TextLabelTest, GlyphsStandSideBySideOnALineOfTheFontsHeight) {
    const float lineHeight = referenceLineHeight();
    auto l = label();
    // Even with no text, the label is one face line high.
    EXPECT_FLOAT_EQ(l->getHeight(), lineHeight);
    EXPECT_EQ(l->width.type, UIUnit::AUTO);

    l->setText(L"abc");
    l->update(&step);
    l->update(&step);
    ASSERT_EQ(l->usedGlyphs.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        UIGlyph* glyph = l->usedGlyphs[i];
        // Each glyph's wrapping transform sits at x 0, 10 and 20.
        EXPECT_FLOAT_EQ(glyph->parents.front()->translationVector.x, 10.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(glyph->getWidth(true, true), 10.0f);
        EXPECT_FLOAT_EQ(glyph->getHeight(true, true), 0.0f) << "glyph elements are 0 high";
    }
    EXPECT_FLOAT_EQ(l->getWidth(), 30.0f);

    font->lineSpacing = 1.5f;
    // A new label picks up the spacing, so its height is the line height times 1.5.
    EXPECT_FLOAT_EQ(label()->getHeight(), lineHeight * 1.5f);
}

TEST_F(TextLabelTest, NarrowTextWidensEachByteBySignExtension) {
    auto l = label();
    // Each narrow byte is widened on its own, and bytes from 0x80 up come out with their high bits
    // set, as the expected strings show; 0x7F keeps its value.
    l->setText(std::string("a\xE9\x7F"));
    EXPECT_EQ(l->getText(), (std::wstring{L'a', static_cast<wchar_t>(0xFFE9), L'\x7F'}));

    TextArea area(nullptr, font, textShader);
    area.setText(std::string("\x80z"));
    EXPECT_EQ(area.getText(), (std::wstring{static_cast<wchar_t>(0xFF80), L'z'}));
}

TEST_F(TextLabelTest, GlyphElementsAreRecycledThroughThePool) {
    auto l = label();
    l->setText(L"abc");
    // The addresses of the first three elements, so later ones can be checked for reuse.
    const std::set<UIGlyph*> first(l->usedGlyphs.begin(), l->usedGlyphs.end());

    l->setText(L"xy");
    EXPECT_EQ(shownCharacters(*l), L"xy");
    // Going from three characters to two returns one element to the pool.
    EXPECT_EQ(l->glyphPool.size(), 1u);
    for (UIGlyph* glyph : l->usedGlyphs) {
        EXPECT_EQ(first.count(glyph), 1u) << "a pooled element is reused";
    }

    l->setText(L"abcd");
    // Four characters take the two in use, the pooled one and one new element.
    EXPECT_TRUE(l->glyphPool.empty());
    EXPECT_EQ(l->usedGlyphs.size(), 4u);
    EXPECT_EQ(shownCharacters(*l), L"abcd");

    l->setText(L"");
    l->update(&step);
    EXPECT_TRUE(l->usedGlyphs.empty());
    // Empty text returns all four elements to the pool.
    EXPECT_EQ(l->glyphPool.size(), 4u);
    EXPECT_FLOAT_EQ(l->lineWidth, 0.0f);
    EXPECT_FLOAT_EQ(l->getWidth(), 0.0f);
}

TEST_F(TextLabelTest, AFontWithoutAFaceLaysOutNothingAndSaysSoOnce) {
    LogCapture log;
    // Not throwing lets the failed face load at construction be logged; clearing the log
    // afterwards leaves only what layout says.
    Log::throwOnError = false;
    Log::throwOnWarning = false;
    Font faceless("/nonexistent/orva/font.ttf", 20.0f, Font::Pixels, false);
    log.clear();

    TextLabel l(nullptr, &faceless, textShader);
    l.setText(L"abc");
    l.setText(L"def");
    l.update(&step);
    EXPECT_TRUE(l.usedGlyphs.empty());
    EXPECT_FLOAT_EQ(l.getHeight(), 0.0f);
    EXPECT_EQ(l.textRemainder, L"def");
    // Two setText calls on the faceless font give one warning between them.
    EXPECT_EQ(log.texts(Log::Level::Warning).size(), 1u);

    TextArea area(nullptr, &faceless, textShader);
    area.setPixelWidth(100.0f);
    area.setText(L"abc def");
    area.update(&step);
    EXPECT_EQ(area.usedLines.size(), 1u) << "a line that places nothing ends the text";
    EXPECT_TRUE(area.textDisplayed.empty());
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
}

TEST_F(TextLabelTest, TheGlyphBackgroundsNeverCoverTheText) {
    // Red text on a black root: a pixel with green above 60 can come neither from the text nor
    // from the background.
    textShader->textComponent->textColor = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    textShader->makeDirty();
    NodeUI root(nullptr, false);
    root.setBackgroundColor(0.0f, 0.0f, 0.0f, 1.0f);
    root.setPixelWidth(static_cast<float>(width));
    root.setPixelHeight(static_cast<float>(height));
    auto* l = new TextLabel(nullptr, font, textShader);
    root.addChild(l);
    l->moveBody(4.0f, 24.0f, 0.0f, false);
    l->setText(L"HMH");
    root.update(&step);
    drawUI(&root);

    const std::vector<std::uint8_t> frame = readPixels(width, height);
    int red = 0;
    int light = 0;
    // Steps through the frame four bytes per pixel, as RGBA.
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        red += frame[i] > 200 && frame[i + 1] < 50 ? 1 : 0;
        light += frame[i + 1] > 60 ? 1 : 0;
    }
    EXPECT_GT(red, 40) << "the text is drawn";
    EXPECT_EQ(light, 0) << "no white background over the text";
}
