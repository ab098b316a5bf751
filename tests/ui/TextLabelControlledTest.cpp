/*
 * Tests a text label that shows a float it reads through a pointer. The value is clamped to a
 * range and written as a prefix, the number with a set count of decimals, and a suffix. The text
 * is built only at update and rebuilt only when the clamped value moves, and the target itself is
 * only ever read.
 */
#include "UITest.h"

#include "rendering/Font.h"
#include "shaders/ComponentShaderText.h"
#include "ui/TextLabelControlled.h"
#include "ui/UIGlyph.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class TextLabelControlledTest : public UITest {
protected:
    Font* font = nullptr;

    void SetUp() override {
        UITest::SetUp();
        font = fixedAdvanceFont(10);
    }

    // The label is given the target's address, so changing the local float between updates is what
    // the label sees next.
    std::unique_ptr<TextLabelControlled> label(float* target, float min, float max) {
        return std::make_unique<TextLabelControlled>(target, min, max, nullptr, font, textShader);
    }
};

TEST_F(TextLabelControlledTest, TheTextIsPrefixClampedNumberAndSuffix) {
    struct Case {
        float target, min, max;
        int decimals;
        std::wstring prefix, suffix, text;
    };
    // Worked cases: 12.4 with no decimals shows 12; 150 clamps to 100; -7 clamps to 0; over the
    // full float range -7.6 keeps its own sign after the "-" prefix, giving --7.6.
    const std::vector<Case> cases = {
        {12.4f, 0.0f, 100.0f, 0, L"Money: ", L"", L"Money: 12"},
        {3.0f, 0.0f, 100.0f, 2, L"", L"", L"3.00"},
        {150.0f, 0.0f, 100.0f, 0, L"", L"/100", L"100/100"},
        {-7.0f, 0.0f, 10.0f, 0, L"", L"", L"0"},
        {-7.6f, -3.4028235e38f, 3.4028235e38f, 1, L"-", L"", L"--7.6"},
        {-1.0f, 0.0f, 5.0f, 0, L"", L"", L"0"}, // equal to the start value, still shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        float target = c.target;
        auto l = label(&target, c.min, c.max);
        l->decimals = c.decimals;
        l->prefix = c.prefix;
        l->suffix = c.suffix;
        EXPECT_TRUE(l->getText().empty()) << "nothing before the first update";
        l->update(&step);
        EXPECT_EQ(l->getText(), c.text);
        EXPECT_EQ(l->textDisplayed, c.text);
    }
}

TEST_F(TextLabelControlledTest, TheTextIsRebuiltOnlyWhenTheClampedValueMoves) {
    float target = 150.0f;
    auto l = label(&target, 0.0f, 100.0f);
    l->prefix = L"$";
    l->update(&step);
    l->update(&step);
    ASSERT_EQ(l->getText(), L"$100");
    const std::vector<UIGlyph*> shown = l->usedGlyphs;
    l->textureDirty = false; // as a draw leaves it
    // True only if no layout or redraw was requested, the same glyph objects are shown, and the
    // text is unchanged.
    auto unchanged = [&] {
        return !l->layoutDirty && !l->textureDirty && l->usedGlyphs == shown && l->getText() == L"$100";
    };

    target = 200.0f; // still 100 once clamped
    l->update(&step);
    EXPECT_TRUE(unchanged());
    target = 100.0f + 1e-8f;
    l->update(&step);
    EXPECT_TRUE(unchanged()) << "below the float epsilon";
    l->prefix = L"#";
    l->update(&step);
    EXPECT_TRUE(unchanged()) << "a new prefix waits for the value to move";

    target = 42.0f;
    l->update(&step);
    EXPECT_EQ(l->getText(), L"#42");
    EXPECT_FLOAT_EQ(l->lastValue, 42.0f);
    EXPECT_FLOAT_EQ(target, 42.0f) << "the target is never written";
}
