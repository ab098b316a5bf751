#include "ui/TextLabel.h"

#include "core/Log.h"
#include "core/OwnedPointers.h"
#include "rendering/Font.h"
#include "rendering/Glyph.h"
#include "rendering/Shader.h"
#include "ui/UIGlyph.h"

#include <algorithm>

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
    return static_cast<unsigned>(layOut(text, 0));
}

std::size_t TextLabel::layOut(const std::wstring& source, std::size_t begin) {
    if (!fontUsable()) {
        return 0;
    }
    // Whether a character fits is asked only of a width that does not follow the text.
    const bool fixedWidth = width.type != UIUnit::AUTO;
    const float available = getWidth(false, false);
    switch (wrapMode) {
    case CHARACTER_WRAP:
        return wrapCharacters(source, begin, fixedWidth, available);
    case WORD_WRAP:
        return wrapWords(source, begin, fixedWidth, available);
    case NO_WRAP:
        return placeAll(source, begin);
    case ELLIPSIS:
        return placeWithEllipsis(source, begin, fixedWidth, available);
    default:
        return 0;
    }
}

std::size_t TextLabel::wrapCharacters(const std::wstring& source, std::size_t begin, bool fixedWidth,
                                      float available) {
    for (std::size_t i = begin; i < source.size(); ++i) {
        const wchar_t c = source[i];
        if (c == lineFeed) {
            textDisplayed += lineFeed;
            return i - begin + 1;
        }
        if (usedGlyphs.size() >= maxGlyphs || (fixedWidth && lineWidth + advanceOf(c) > available)) {
            return i - begin;
        }
        addGlyph(c);
    }
    return source.size() - begin;
}

std::size_t TextLabel::wrapWords(const std::wstring& source, std::size_t begin, bool fixedWidth,
                                 float available) {
    // The words are the pieces between spaces and line feeds, empty ones
    // included, but not an empty piece after a closing space. Each is measured
    // only as far as it could still fit, so a line never walks the rest of a
    // long text.
    const std::size_t end = source.size();
    const float spaceAdvance = advanceOf(space);
    // Whether a word of that many characters and that width still goes on
    // the line, with the space after it. The space is counted even before
    // the first word of the line.
    const auto fits = [&](std::size_t length, float wordWidth) {
        return !(fixedWidth && lineWidth + spaceAdvance + wordWidth > available) &&
               usedGlyphs.size() + length + 1 <= maxGlyphs;
    };
    const auto endsWord = [](wchar_t c) { return c == space || c == lineFeed; };
    std::size_t consumed = 0;
    std::size_t at = begin;
    while (at < end) {
        std::size_t wordEnd = at;
        float wordWidth = 0.0f;
        bool fitting = fits(0, 0.0f);
        // Advances are never negative: once a part of the word is too much, the whole word is.
        while (fitting && wordEnd < end && !endsWord(source[wordEnd])) {
            wordWidth += advanceOf(source[wordEnd]);
            ++wordEnd;
            fitting = fits(wordEnd - at, wordWidth);
        }
        if (!fitting) {
            // A word too wide for a line of its own is broken where the line
            // is full, or it would hold up all the text after it. The room
            // for the space stays free, as on every line that wraps.
            const std::size_t broken =
                usedGlyphs.empty() ? breakWord(source, at, fixedWidth, available - spaceAdvance) : 0;
            if (at + broken < end) {
                textDisplayed += lineFeed;
            }
            return consumed + broken;
        }
        for (std::size_t i = at; i < wordEnd; ++i) {
            addGlyph(source[i]);
            ++consumed;
        }
        if (wordEnd < end && source[wordEnd] == lineFeed) {
            textDisplayed += lineFeed;
            return consumed + 1;
        }
        // A space glyph only between words.
        if (wordEnd + 1 < end) {
            addGlyph(space);
        }
        // The space after the word; past the end of the text after the last one.
        ++consumed;
        at = wordEnd + 1;
    }
    return consumed;
}

std::size_t TextLabel::breakWord(const std::wstring& source, std::size_t begin, bool fixedWidth, float available) {
    std::size_t at = begin;
    while (at < source.size() && source[at] != space && source[at] != lineFeed && usedGlyphs.size() < maxGlyphs &&
           !(fixedWidth && lineWidth + advanceOf(source[at]) > available)) {
        addGlyph(source[at]);
        ++at;
    }
    // All of it fitted (when only the glyph elements ran short): the space
    // or line feed that ends it goes with it, or the next line would start
    // with it.
    if (at > begin && at < source.size() && (source[at] == space || source[at] == lineFeed)) {
        ++at;
    }
    return at - begin;
}

std::size_t TextLabel::placeAll(const std::wstring& source, std::size_t begin) {
    for (std::size_t i = begin; i < source.size(); ++i) {
        const wchar_t c = source[i];
        if (c == lineFeed) {
            textDisplayed += lineFeed;
        } else if (usedGlyphs.size() >= maxGlyphs) {
            return i - begin;
        } else {
            addGlyph(c);
        }
    }
    return source.size() - begin;
}

std::size_t TextLabel::placeWithEllipsis(const std::wstring& source, std::size_t begin, bool fixedWidth,
                                         float available) {
    const float ellipsisWidth = 3.0f * advanceOf(fullStop);
    for (std::size_t i = begin; i < source.size(); ++i) {
        const wchar_t c = source[i];
        if (c == lineFeed) {
            textDisplayed += lineFeed;
            return i - begin + 1;
        }
        // Room is kept for the character and the three full stops.
        const bool full = usedGlyphs.size() + 4 > maxGlyphs;
        if (full || (fixedWidth && lineWidth + advanceOf(c) + ellipsisWidth > available)) {
            placeEllipsis();
            return i - begin;
        }
        addGlyph(c);
    }
    return source.size() - begin;
}

void TextLabel::placeEllipsis() {
    addGlyph(fullStop);
    addGlyph(fullStop);
    addGlyph(fullStop);
}

void TextLabel::refreshText() {
    const std::size_t consumed = layOut(text, 0);
    textRemainder = consumed < text.size() ? text.substr(consumed) : std::wstring();
    invalidateTree();
    updateRequired = false;
}

std::size_t TextLabel::setTextFrom(const std::wstring& source, std::size_t begin) {
    clearGlyphs();
    begin = std::min(begin, source.size());
    const std::size_t consumed = layOut(source, begin);
    text = source.substr(begin, consumed);
    textRemainder.clear();
    invalidateTree();
    updateRequired = false;
    return consumed;
}

std::size_t TextLabel::setTextCutFrom(const std::wstring& source, std::size_t begin) {
    const int mode = wrapMode;
    wrapMode = ELLIPSIS;
    const std::size_t consumed = setTextFrom(source, begin);
    wrapMode = mode;
    // Every character placed left room for the full stops after it.
    if (begin + consumed < source.size() && !textDisplayed.empty() && textDisplayed.back() == lineFeed) {
        textDisplayed.pop_back();
        placeEllipsis();
    }
    return consumed;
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
