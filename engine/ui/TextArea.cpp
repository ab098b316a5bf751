/*
 * Wraps the area's text into pooled TextLabel children, each line continuing from where the
 * previous one stopped. setText stores the text and wraps at once; update wraps again when
 * flagged, or when the content width (or the height, when cutting) differs from the size last
 * wrapped at. Each wrap first returns every line to the pool, then takes lines back out as needed.
 * load and unload also reach the pooled lines, which are detached from the area.
 */
#include "ui/TextArea.h"

#include "core/OwnedPointers.h"
#include "rendering/Shader.h"
#include "ui/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A width at or below this counts as no width; a size change at or below it counts as none.
constexpr float sizeEpsilon = std::numeric_limits<float>::epsilon();

} // namespace

TextArea::TextArea(BulletWorld* world, Font* font, Shader* textShader)
    : VerticalLinearLayout(world), font(font), textShader(textShader), wrapMode(TextLabel::CHARACTER_WRAP) {
    // A font without a face gives a line height of 0, so the area starts 0 high.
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
        // Lines are made to span the whole area; a pooled line keeps this reference.
        line->setWidthRatio(1.0f, this);
        line->horizontalAlignment = horizontalAlignment;
    } else {
        line = linePool.back();
        linePool.pop_back();
    }
    usedLines.push_back(line);
    // No tree invalidation per line: updateText invalidates once, after all lines are placed.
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
        // The line's glyph elements go back to its own pool before the line goes to the area's.
        line->clearGlyphs();
        removeChild(line, false);
        linePool.push_back(line);
    }
    textDisplayed.clear();
    // Reapplies the area's mode to the pooled lines.
    setWrapMode(wrapMode);
}

void TextArea::updateText() {
    clearLines();
    const float available = getWidth(false, false);
    // Without width, updateRequired keeps its value, so text set earlier is wrapped again at the
    // next update.
    if (available > sizeEpsilon) {
        const std::size_t limit = lineLimit();
        // Each line takes the text from where the last one stopped.
        std::size_t at = 0;
        std::size_t lineStart = 0;
        std::size_t placed = 0;
        while (usedLines.size() < limit) {
            TextLabel* line = getNewLine();
            // Kept so the last line can be laid out again, from its own start, in ellipsis mode.
            lineStart = at;
            const std::size_t consumed = line->setTextFrom(text, at);
            at += consumed;
            placed += line->usedGlyphs.size();
            // A line that placed nothing would hand the same text on forever.
            if (at >= text.size() || line->textDisplayed.empty() || consumed == 0 || placed >= maxGlyphs) {
                break;
            }
        }
        // Whatever stopped the lines, text left in a cut area is marked on the last one shown.
        if (cutToHeight && at < text.size() && !usedLines.empty()) {
            usedLines.back()->setTextCutFrom(text, lineStart);
        }
        for (const TextLabel* line : usedLines) {
            textDisplayed += line->textDisplayed;
        }
        updateRequired = false;
        wrappedWidth = available;
        wrappedHeight = getHeight();
    }
    invalidateTree();
}

std::size_t TextArea::lineLimit() {
    const float lineHeight = TextLabel::lineHeight(font);
    if (!cutToHeight || lineHeight <= 0.0f) {
        return std::numeric_limits<std::size_t>::max();
    }
    // A height of exactly n lines, give or take rounding, holds n.
    return static_cast<std::size_t>(std::max(0.0f, std::floor(getHeight() / lineHeight + 1e-4f)));
}

bool TextArea::sizeChanged() {
    return std::fabs(getWidth(false, false) - wrappedWidth) > sizeEpsilon ||
           (cutToHeight && std::fabs(getHeight() - wrappedHeight) > sizeEpsilon);
}

void TextArea::autoResizeWidth() {
    VerticalLinearLayout::autoResizeWidth();
    // Only flags the re-wrap; it runs at the next update.
    if (sizeChanged()) {
        updateRequired = true;
    }
}

void TextArea::update(Step* step) {
    // A pixel size set directly is not re-evaluated, so the size is looked at here too.
    if (updateRequired || sizeChanged()) {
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
