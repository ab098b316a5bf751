#pragma once

#include "UITest.h"

#include "shaders/ComponentShaderText.h"
#include "ui/TextArea.h"

#include <memory>

// Text areas set in a font whose every glyph is 10 pixels wide.
class TextAreaFixture : public UITest {
protected:
    Font* font = nullptr;

    void SetUp() override {
        UITest::SetUp();
        font = fixedAdvanceFont(10);
    }

    std::unique_ptr<TextArea> area(float width, int mode) {
        auto a = std::make_unique<TextArea>(nullptr, font, textShader);
        a->setPixelWidth(width);
        a->setWrapMode(mode);
        return a;
    }
};
