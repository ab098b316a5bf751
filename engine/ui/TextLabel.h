#pragma once

#include "ui/HorizontalLinearLayout.h"

#include <cstddef>
#include <string>
#include <vector>

class Font;
class Glyph;
class Shader;
class UIGlyph;

// One line of text: a horizontal layout of glyph elements, one per character
// placed. The wrap mode and the width decide how much of the text fits; what
// did not fit stays in textRemainder for a text area's next line. Glyph
// elements are recycled through a pool, so new text does not make new ones.
// Its height is the font's line height; its width follows the text unless a
// caller fixes it.
class TextLabel : public HorizontalLinearLayout {
public:
    enum WrapMode : int {
        CHARACTER_WRAP = 0,
        WORD_WRAP = 1,
        NO_WRAP = 2,
        ELLIPSIS = 3,
    };

    // Not owned; must outlive the label (its glyphs' meshes are drawn here).
    Font* font;
    // Shader of every glyph element; one reference held.
    Shader* textShader;
    // Sum of the placed glyphs' advances, in pixels.
    float lineWidth = 0.0f;
    std::vector<UIGlyph*> usedGlyphs;
    // Elements taken off the label, owned here.
    std::vector<UIGlyph*> glyphPool;
    // The characters placed, with a line feed where the label ended a line.
    std::wstring textDisplayed;
    // The part of text that was not consumed.
    std::wstring textRemainder;
    int wrapMode = NO_WRAP;
    // The full text; for a line of a text area, the part of the area's text it consumed.
    std::wstring text;
    // The next update runs refreshText.
    bool updateRequired = false;

    TextLabel(BulletWorld* world, Font* font, Shader* textShader);
    ~TextLabel() override;

    // Clears the line and lays the new text out at once.
    void setText(const std::wstring& text);
    // Each byte becomes one 16-bit character by sign extension, without decoding.
    void setText(const std::string& text);
    std::wstring getText() const;

    // The most glyph elements one label places. Each is a user-interface
    // node: a longer text stops there, as at the end of a full line.
    static constexpr std::size_t maxGlyphs = 4096;

    // Places glyphs for text by the wrap mode; returns the characters consumed.
    unsigned updateText();
    // A text area's line: lays source out from begin as setText would lay out
    // what follows begin, and returns the characters consumed. The line keeps
    // only what it consumed as its text and no remainder, so handing a long
    // text down the lines of an area copies each character once.
    std::size_t setTextFrom(const std::wstring& source, std::size_t begin);
    // The last line a text area has room for, with text left after it: lays
    // source out from begin as setTextFrom does in ELLIPSIS mode, and ends
    // the line with the three full stops also where it stops at a line feed.
    std::size_t setTextCutFrom(const std::wstring& source, std::size_t begin);
    // Lays the text out again, keeps the rest and marks the tree for layout.
    void refreshText();
    // Takes every glyph element off the label into the pool.
    void clearGlyphs();
    void addGlyph(wchar_t c);
    UIGlyph* getUIGlyph(wchar_t c, Glyph* glyph);

    float getContentsWidth() override;
    // The font's line height.
    float getContentsHeight() override;
    void update(Step* step) override;
    void load() override;
    void unload() override;

    // A byte string widened one byte to one 16-bit character, by sign extension
    // (bytes 128 to 255 become 0xFF80 to 0xFFFF).
    static std::wstring widen(const std::string& bytes);
    // The face's line height after the font has applied its size, times the
    // font's line spacing; 0 for a font without a face.
    static float lineHeight(Font* font);

private:
    // Whether this label has said that its font has no face.
    bool reportedMissingFace = false;

    // The glyph's advance in pixels; 0 for a character the font cannot give.
    float advanceOf(wchar_t c);
    // False, said once, when the font has no face to lay out with.
    bool fontUsable();
    // Each lays out source from begin and returns the characters consumed;
    // none looks further into the text than the line can take.
    std::size_t layOut(const std::wstring& source, std::size_t begin);
    std::size_t wrapCharacters(const std::wstring& source, std::size_t begin, bool fixedWidth, float available);
    std::size_t wrapWords(const std::wstring& source, std::size_t begin, bool fixedWidth, float available);
    // Places as much of the word at begin as the line holds.
    std::size_t breakWord(const std::wstring& source, std::size_t begin, bool fixedWidth, float available);
    std::size_t placeAll(const std::wstring& source, std::size_t begin);
    std::size_t placeWithEllipsis(const std::wstring& source, std::size_t begin, bool fixedWidth, float available);
    void placeEllipsis();
};
