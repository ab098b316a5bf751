#pragma once

#include "ui/VerticalLinearLayout.h"

#include <cstddef>
#include <string>
#include <vector>

class Font;
class Shader;
class TextLabel;

// A text over several lines: a vertical layout of text labels, the first on
// top. The whole text goes to the first line, what it did not place to the
// next, and so on, each line with the area's wrap mode and width. Lines are
// recycled through a pool. The area re-wraps when its text or its width
// changes. Its height stays what it was set to (three line heights unless a
// caller changes it); lines that do not fit are not clipped, unless the area
// is told to cut its text to its height.
class TextArea : public VerticalLinearLayout {
public:
    // The most glyph elements the lines of one area place together; a longer
    // text stops at the line that reaches it, as a text that ends there.
    static constexpr std::size_t maxGlyphs = 8192;

    // Not owned; must outlive the area.
    Font* font;
    // One reference held.
    Shader* textShader;
    std::vector<TextLabel*> usedLines;
    // Lines taken off the area, owned here.
    std::vector<TextLabel*> linePool;
    std::wstring text;
    // The lines' textDisplayed, joined.
    std::wstring textDisplayed;
    // The next update runs updateText.
    bool updateRequired = false;
    // A TextLabel wrap mode.
    int wrapMode;
    // Shows only the lines its height has room for, the last one cut with
    // three full stops when text is left; off, lines stand out of the area.
    bool cutToHeight = false;

    // The width starts automatic, that is 0: give the area a width before its text can show.
    TextArea(BulletWorld* world, Font* font, Shader* textShader);
    ~TextArea() override;

    // Pooled lines keep the horizontal alignment the area had when they were made.
    virtual TextLabel* getNewLine();

    // Stores the text and wraps it at once.
    void setText(const std::wstring& text);
    // Each byte becomes one 16-bit character by sign extension, without decoding.
    void setText(const std::string& text);
    std::wstring getText() const;
    void setWrapMode(int mode);
    // Wraps the text into lines at the current width; an area without width
    // shows nothing and tries again at its next update. The work grows with
    // the characters placed, not with the length of the text.
    void updateText();
    // Takes every line off the area into the pool.
    void clearLines();

    // Schedules a re-wrap when the width moved.
    void autoResizeWidth() override;
    void update(Step* step) override;
    void load() override;
    void unload() override;

private:
    // The content size the lines were last wrapped at.
    float wrappedWidth = 0.0f;
    float wrappedHeight = 0.0f;

    bool sizeChanged();
    // How many lines the height has room for; no limit when the text is not cut.
    std::size_t lineLimit();
};
