#include "ui/TextLabel.h"

#include "core/Log.h"
#include "core/OwnedPointers.h"
#include "core/StringUtils.h"
#include "rendering/Font.h"
#include "rendering/Glyph.h"
#include "rendering/Shader.h"
#include "ui/UIGlyph.h"

namespace {

constexpr wchar_t lineFeed = L'\n';
constexpr wchar_t space = L' ';
constexpr wchar_t fullStop = L'.';

} // namespace

TextLabel::TextLabel(BulletWorld* world, Font* font, Shader* textShader)
    : HorizontalLinearLayout(world), font(font), textShader(textShader) {
    fontUsable();
    setPixelHeight(lineHeight(font));
    setWidthAuto();
    textShader->incrementReferenceCount();
}

TextLabel::~TextLabel() {
    orva::deleteFromLast(glyphPool);
    textShader->decrementAndDelete();
}

std::wstring TextLabel::widen(const std::string& bytes) {
    std::wstring wide;
    wide.reserve(bytes.size());
    for (const char byte : bytes) {
        // Through a 16-bit unsigned type: 0xE9 becomes 0xFFE9, not 0xFFFFFFE9.
        wide += static_cast<wchar_t>(static_cast<char16_t>(static_cast<signed char>(byte)));
    }
    return wide;
}

float TextLabel::lineHeight(Font* font) {
    if (font == nullptr || font->face == nullptr) {
        return 0.0f;
    }
    // The face's size metrics are those of the size set last: set ours first.
    font->resize(L'X');
    return static_cast<float>(font->face->size->metrics.height) * font->lineSpacing / 64.0f;
}

bool TextLabel::fontUsable() {
    if (font != nullptr && font->face != nullptr) {
        return true;
    }
    if (!reportedMissingFace) {
        reportedMissingFace = true;
        Log::warn("Text label shows nothing: its font has no face");
    }
    return false;
}

void TextLabel::setText(const std::wstring& newText) {
    clearGlyphs();
    text = newText;
    updateRequired = true;
    refreshText();
}

void TextLabel::setText(const std::string& newText) {
    setText(widen(newText));
}

std::wstring TextLabel::getText() const {
    return text;
}

float TextLabel::advanceOf(wchar_t c) {
    const Glyph* glyph = font->getGlyphForChar(c);
    return glyph != nullptr ? static_cast<float>(glyph->advance.x) / 64.0f : 0.0f;
}

unsigned TextLabel::updateText() {
    if (!fontUsable()) {
        return 0;
    }
    // Whether a character fits is asked only of a width that does not follow the text.
    const bool fixedWidth = width.type != UIUnit::AUTO;
    const float available = getWidth(false, false);
    switch (wrapMode) {
    case CHARACTER_WRAP:
        return wrapCharacters(fixedWidth, available);
    case WORD_WRAP:
        return wrapWords(fixedWidth, available);
    case NO_WRAP:
        return placeAll();
    case ELLIPSIS:
        return placeWithEllipsis(fixedWidth, available);
    default:
        return 0;
    }
}

unsigned TextLabel::wrapCharacters(bool fixedWidth, float available) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == lineFeed) {
            textDisplayed += lineFeed;
            return static_cast<unsigned>(i + 1);
        }
        if (fixedWidth && lineWidth + advanceOf(c) > available) {
            return static_cast<unsigned>(i);
        }
        addGlyph(c);
    }
    return static_cast<unsigned>(text.size());
}

unsigned TextLabel::wrapWords(bool fixedWidth, float available) {
    const std::vector<std::wstring> words = orva::splitWide(text, space);
    const float spaceAdvance = advanceOf(space);
    unsigned consumed = 0;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::wstring& word = words[k];
        float wordWidth = 0.0f;
        for (const wchar_t c : word) {
            wordWidth += advanceOf(c);
        }
        // The space is counted even before the first word of the line.
        if (fixedWidth && lineWidth + spaceAdvance + wordWidth > available) {
            textDisplayed += lineFeed;
            return consumed;
        }
        for (const wchar_t c : word) {
            if (c == lineFeed) {
                textDisplayed += lineFeed;
                return consumed + 1;
            }
            addGlyph(c);
            ++consumed;
        }
        if (k + 1 < words.size()) {
            addGlyph(space);
        }
        // The space after the word; past the end of the text after the last one.
        ++consumed;
    }
    return consumed;
}

unsigned TextLabel::placeAll() {
    for (const wchar_t c : text) {
        if (c == lineFeed) {
            textDisplayed += lineFeed;
        } else {
            addGlyph(c);
        }
    }
    return static_cast<unsigned>(text.size());
}

unsigned TextLabel::placeWithEllipsis(bool fixedWidth, float available) {
    const float ellipsisWidth = 3.0f * advanceOf(fullStop);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == lineFeed) {
            textDisplayed += lineFeed;
            return static_cast<unsigned>(i + 1);
        }
        if (fixedWidth && lineWidth + advanceOf(c) + ellipsisWidth > available) {
            addGlyph(fullStop);
            addGlyph(fullStop);
            addGlyph(fullStop);
            return static_cast<unsigned>(i);
        }
        addGlyph(c);
    }
    return static_cast<unsigned>(text.size());
}

void TextLabel::refreshText() {
    const unsigned consumed = updateText();
    textRemainder = consumed < text.size() ? text.substr(consumed) : std::wstring();
    invalidateTree();
    updateRequired = false;
}

void TextLabel::clearGlyphs() {
    while (!usedGlyphs.empty()) {
        UIGlyph* element = usedGlyphs.back();
        usedGlyphs.pop_back();
        removeChild(element, false);
        glyphPool.push_back(element);
    }
    lineWidth = 0.0f;
    textDisplayed.clear();
}

void TextLabel::addGlyph(wchar_t c) {
    Glyph* glyph = font->getGlyphForChar(c);
    if (glyph == nullptr) {
        return;
    }
    UIGlyph* element = getUIGlyph(c, glyph);
    usedGlyphs.push_back(element);
    addChild(element, false);
    lineWidth += static_cast<float>(glyph->advance.x) / 64.0f;
    textDisplayed += c;
}

UIGlyph* TextLabel::getUIGlyph(wchar_t c, Glyph* glyph) {
    if (glyphPool.empty()) {
        return new UIGlyph(world, glyph, textShader, c);
    }
    UIGlyph* element = glyphPool.back();
    glyphPool.pop_back();
    element->setGlyph(glyph);
    element->character = c;
    return element;
}

float TextLabel::getContentsWidth() {
    return lineWidth;
}

float TextLabel::getContentsHeight() {
    return lineHeight(font);
}

void TextLabel::update(Step* step) {
    if (updateRequired) {
        refreshText();
    }
    HorizontalLinearLayout::update(step);
}

void TextLabel::load() {
    if (!loaded) {
        font->load();
        textShader->load();
        for (UIGlyph* element : glyphPool) {
            element->load();
        }
    }
    NodeUI::load();
}

void TextLabel::unload() {
    if (loaded) {
        textShader->unload();
        font->unload();
        for (UIGlyph* element : glyphPool) {
            element->unload();
        }
    }
    NodeUI::unload();
}
