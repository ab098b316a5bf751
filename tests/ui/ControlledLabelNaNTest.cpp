#include "UITest.h"

#include "rendering/Font.h"
#include "shaders/ComponentShaderText.h"
#include "ui/TextLabelControlled.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

class ControlledLabelNaNTest : public UITest {};

// A target that is not a number shows as such, and the label follows it
// again as soon as it is a number: from the first update or after one.
TEST_F(ControlledLabelNaNTest, ARealValueShowsAgainAfterANotANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Change {
        float target;
        std::wstring text;
    };
    const std::vector<std::vector<Change>> runs = {
        {{nan, L"$nan"}, {5.0f, L"$5"}, {nan, L"$nan"}, {nan, L"$nan"}, {7.0f, L"$7"}},
        {{3.0f, L"$3"}, {nan, L"$nan"}, {3.0f, L"$3"}, {150.0f, L"$100"}},
    };
    Font* font = fixedAdvanceFont(10);
    for (const auto& run : runs) {
        float target = run.front().target;
        TextLabelControlled label(&target, 0.0f, 100.0f, nullptr, font, textShader);
        label.prefix = L"$";
        for (const Change& change : run) {
            SCOPED_TRACE(change.text);
            target = change.target;
            label.update(&step);
            EXPECT_EQ(label.getText(), change.text);
        }
    }
}
