#include "ui/TextArea.h"

#include "core/OwnedPointers.h"
#include "rendering/Shader.h"
#include "ui/TextLabel.h"

#include <cmath>
#include <limits>

namespace {

constexpr float epsilon = std::numeric_limits<float>::epsilon();

} // namespace

TextArea::TextArea(BulletWorld* world, Font* font, Shader* textShader)
    : VerticalLinearLayout(world), font(font), textShader(textShader), wrapMode(TextLabel::CHARACTER_WRAP) {
    setPixelHeight(3.0f * TextLabel::lineHeight(font));
    setWidthAuto();
    setWrapMode(TextLabel::CHARACTER_WRAP);
    textShader->incrementReferenceCount();
}

TextArea::~TextArea() {
    orva::deleteFromLast(linePool);
    textShader->decrementAndDelete();
}

void TextArea::setText(const std::wstring& newText) {
    text = newText;
    updateRequired = true;
    updateText();
}

void TextArea::setText(const std::string& newText) {
    setText(TextLabel::widen(newText));
}

std::wstring TextArea::getText() const {
    return text;
}

void TextArea::setWrapMode(int mode) {
    for (TextLabel* line : usedLines) {
        line->wrapMode = mode;
    }
    for (TextLabel* line : linePool) {
        line->wrapMode = mode;
    }
    wrapMode = mode;
}

TextLabel* TextArea::getNewLine() {
    TextLabel* line = nullptr;
    if (linePool.empty()) {
        line = new TextLabel(world, font, textShader);
        line->setWidthRatio(1.0f, this);
        line->horizontalAlignment = horizontalAlignment;
    } else {
        line = linePool.back();
        linePool.pop_back();
    }
    usedLines.push_back(line);
    addChild(line, false);
    line->wrapMode = wrapMode;
    // A pooled line was measured at the width the area had then.
    line->autoResizeWidth();
    return line;
}

void TextArea::clearLines() {
    while (!usedLines.empty()) {
        TextLabel* line = usedLines.back();
        usedLines.pop_back();
        line->clearGlyphs();
        removeChild(line, false);
        linePool.push_back(line);
    }
    textDisplayed.clear();
    setWrapMode(wrapMode);
}

void TextArea::updateText() {
    clearLines();
    const float available = getWidth(false, false);
    if (available > epsilon) {
        // Each line takes the text from where the last one stopped.
        std::size_t at = 0;
        std::size_t placed = 0;
        for (;;) {
            TextLabel* line = getNewLine();
            const std::size_t consumed = line->setTextFrom(text, at);
            at += consumed;
            placed += line->usedGlyphs.size();
            textDisplayed += line->textDisplayed;
            // A line that placed nothing would hand the same text on forever.
            if (at >= text.size() || line->textDisplayed.empty() || consumed == 0 || placed >= maxGlyphs) {
                break;
            }
        }
        updateRequired = false;
        wrappedWidth = available;
    }
    invalidateTree();
}

bool TextArea::widthChanged() {
    return std::fabs(getWidth(false, false) - wrappedWidth) > epsilon;
}

void TextArea::autoResizeWidth() {
    VerticalLinearLayout::autoResizeWidth();
    if (widthChanged()) {
        updateRequired = true;
    }
}

void TextArea::update(Step* step) {
    // A pixel width set directly is not re-evaluated, so the width is looked at here too.
    if (updateRequired || widthChanged()) {
        updateText();
    }
    VerticalLinearLayout::update(step);
}

void TextArea::load() {
    if (!loaded) {
        for (TextLabel* line : linePool) {
            line->load();
        }
    }
    NodeUI::load();
}

void TextArea::unload() {
    if (loaded) {
        for (TextLabel* line : linePool) {
            line->unload();
        }
    }
    NodeUI::unload();
}
