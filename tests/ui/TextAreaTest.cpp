#include "TextAreaFixture.h"

#include "core/Transform.h"
#include "rendering/Font.h"
#include "shaders/ComponentShaderText.h"
#include "ui/TextArea.h"
#include "ui/TextLabel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class TextAreaTest : public TextAreaFixture {
protected:
    static std::vector<std::wstring> lines(const TextArea& a) {
        std::vector<std::wstring> shown;
        for (const TextLabel* line : a.usedLines) {
            shown.push_back(line->textDisplayed);
        }
        return shown;
    }
};

TEST_F(TextAreaTest, TheTextFlowsFromLineToLine) {
    struct Case {
        const char* name;
        int mode;
        float width;
        std::wstring text;
        std::vector<std::wstring> lines;
    };
    const std::vector<Case> cases = {
        {"words", TextLabel::WORD_WRAP, 90, L"aaaa bbbb cccc", {L"aaaa \n", L"bbbb \n", L"cccc"}},
        {"characters at a line feed", TextLabel::CHARACTER_WRAP, 100, L"ab\ncd", {L"ab\n", L"cd"}},
        {"characters at the width", TextLabel::CHARACTER_WRAP, 30, L"abcdefg", {L"abc", L"def", L"g"}},
        {"a word wider than the area is broken", TextLabel::WORD_WRAP, 30, L"abcdef gh",
         {L"ab\n", L"cd\n", L"ef \n", L"gh"}},
        {"a line feed ends a word", TextLabel::WORD_WRAP, 90, L"ab\ncdefghi", {L"ab\n", L"cdefghi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = area(c.width, c.mode);
        a->setText(c.text);
        EXPECT_EQ(lines(*a), c.lines);
        std::wstring joined;
        for (const std::wstring& line : c.lines) {
            joined += line;
        }
        EXPECT_EQ(a->textDisplayed, joined);
        EXPECT_FALSE(a->updateRequired);
    }

    // Stacked first on top, each one line high, from the bottom of the area.
    auto a = area(90, TextLabel::WORD_WRAP);
    a->setText(L"aaaa bbbb cccc");
    a->update(&step);
    const float lineHeight = a->usedLines[0]->getHeight();
    EXPECT_GT(lineHeight, 0.0f);
    EXPECT_FLOAT_EQ(a->getHeight(), 3.0f * lineHeight);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(a->usedLines[i]->parents.front()->translationVector.y, (2.0f - i) * lineHeight);
    }
}

TEST_F(TextAreaTest, ItReWrapsAtTheNextUpdateWhenItsWidthChanges) {
    auto a = area(90, TextLabel::WORD_WRAP);
    a->setText(L"aaaa bbbb cccc");
    a->update(&step);
    ASSERT_EQ(a->usedLines.size(), 3u);

    // The same width wraps nothing again: the marker stays.
    a->textDisplayed = L"marker";
    a->setPixelWidth(90.0f);
    a->update(&step);
    EXPECT_EQ(a->textDisplayed, L"marker");

    a->setPixelWidth(90.5f);
    a->update(&step);
    EXPECT_EQ(a->textDisplayed, L"aaaa \nbbbb \ncccc");

    a->setPixelWidth(140.0f);
    EXPECT_EQ(a->usedLines.size(), 3u) << "not before the update";
    a->update(&step);
    EXPECT_EQ(lines(*a), (std::vector<std::wstring>{L"aaaa bbbb \n", L"cccc"}));

    // A ratio width follows its parent.
    NodeUI parent(nullptr, false);
    parent.boxSizing = 0;
    parent.setPixelWidth(90.0f);
    auto* inner = new TextArea(nullptr, font, textShader);
    parent.addChild(inner);
    inner->setWidthRatio(1.0f, &parent);
    inner->setWrapMode(TextLabel::WORD_WRAP);
    inner->setText(L"aaaa bbbb cccc");
    EXPECT_EQ(inner->usedLines.size(), 3u);
    parent.setPixelWidth(200.0f);
    parent.update(&step);
    parent.update(&step);
    EXPECT_EQ(lines(*inner), (std::vector<std::wstring>{L"aaaa bbbb cccc"}));
}

TEST_F(TextAreaTest, PooledLinesAreReusedAndMeasuredAtTheCurrentWidth) {
    auto a = area(90, TextLabel::WORD_WRAP);
    a->setText(L"aaaa bbbb cccc");
    const std::vector<TextLabel*> made = a->usedLines;
    ASSERT_EQ(made.size(), 3u);

    a->setText(L"x");
    EXPECT_EQ(a->usedLines.size(), 1u);
    EXPECT_EQ(a->linePool.size(), 2u);
    // Two lines wait in the pool while the area widens.
    a->setPixelWidth(200.0f);
    a->setText(L"aaaa bbbb cccc dddd eeee ffff gggg");
    EXPECT_EQ(lines(*a), (std::vector<std::wstring>{L"aaaa bbbb cccc dddd \n", L"eeee ffff gggg"}));
    for (TextLabel* line : a->usedLines) {
        EXPECT_NE(std::find(made.begin(), made.end(), line), made.end()) << "no line is made anew";
        EXPECT_FLOAT_EQ(line->getWidth(), 200.0f);
    }
}

TEST_F(TextAreaTest, AnAreaWithoutWidthShowsNothingUntilItHasOne) {
    TextArea a(nullptr, font, textShader);
    a.setText(L"abc");
    a.update(&step);
    EXPECT_TRUE(a.usedLines.empty());
    EXPECT_TRUE(a.updateRequired) << "it tries again at every update";

    a.setPixelWidth(100.0f);
    a.update(&step);
    EXPECT_EQ(lines(a), std::vector<std::wstring>{L"abc"});
    EXPECT_FALSE(a.updateRequired);
}

// Cut to its height, an area shows only the lines it has room for; the last
// of them ends with three full stops whenever text is left, also where it
// stops at a line feed. Not cut, the lines stand out of the area.
TEST_F(TextAreaTest, ACutAreaShowsTheLinesItsHeightHoldsAndMarksTheCut) {
    struct Case {
        const char* name;
        int mode;
        float width;
        float heightInLines;
        std::wstring text;
        std::vector<std::wstring> lines;
    };
    const std::vector<Case> cases = {
        // The ellipsis line goes by characters, with room for the stops.
        {"words", TextLabel::WORD_WRAP, 90, 2, L"aaaa bbbb cccc", {L"aaaa \n", L"bbbb c..."}},
        {"a line feed", TextLabel::CHARACTER_WRAP, 200, 2, L"ab\ncd\nef", {L"ab\n", L"cd..."}},
        {"a height short of three lines", TextLabel::CHARACTER_WRAP, 200, 2.9f, L"ab\ncd\nef", {L"ab\n", L"cd..."}},
        {"all of it fits", TextLabel::WORD_WRAP, 90, 3, L"aaaa bbbb cccc", {L"aaaa \n", L"bbbb \n", L"cccc"}},
        {"a closing line feed is no text left", TextLabel::CHARACTER_WRAP, 200, 2, L"ab\ncd\n", {L"ab\n", L"cd\n"}},
        {"no room for a line", TextLabel::CHARACTER_WRAP, 200, 0.9f, L"ab", {}},
        // A word wider than the area is broken, and the cut marked after it.
        {"a word wider than two lines", TextLabel::WORD_WRAP, 30, 2, L"abcdef gh", {L"ab\n", L"..."}},
        {"a word wider than the one line", TextLabel::WORD_WRAP, 30, 1, L"abcdef gh", {L"..."}},
        {"a word broken over both lines", TextLabel::WORD_WRAP, 50, 2, L"abcdefghijklmn op", {L"abcd\n", L"ef..."}},
        // Even a line that places nothing does not hide that text is left.
        {"narrower than a character", TextLabel::WORD_WRAP, 5, 3, L"abc", {L"..."}},
    };
    const float lineHeight = TextLabel::lineHeight(font);
    ASSERT_GT(lineHeight, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = area(c.width, c.mode);
        a->setPixelHeight(c.heightInLines * lineHeight);
        a->cutToHeight = true;
        a->setText(c.text);
        EXPECT_EQ(lines(*a), c.lines);
        a->update(&step);
        for (TextLabel* line : a->usedLines) {
            EXPECT_LE(line->parents.front()->translationVector.y + line->getHeight(true, true),
                      a->getHeight() + 0.01f)
                << "inside the area";
        }
    }

    // Not cut: every line, above the area's top.
    auto a = area(200, TextLabel::CHARACTER_WRAP);
    a->setPixelHeight(2 * lineHeight);
    a->setText(L"ab\ncd\nef");
    EXPECT_EQ(lines(*a), (std::vector<std::wstring>{L"ab\n", L"cd\n", L"ef"}));

    // A cut area cuts again when its height changes.
    a->cutToHeight = true;
    a->setText(L"ab\ncd\nef");
    ASSERT_EQ(a->usedLines.size(), 2u);
    a->setPixelHeight(3 * lineHeight);
    a->update(&step);
    EXPECT_EQ(lines(*a), (std::vector<std::wstring>{L"ab\n", L"cd\n", L"ef"}));
}
