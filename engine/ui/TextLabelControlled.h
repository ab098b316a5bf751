#pragma once

#include "ui/TextLabel.h"

#include <string>

// A text label bound to a float that lives elsewhere: each update reads it,
// clamps it, and rebuilds the text (prefix, number, suffix) only when the
// clamped value has moved by more than the float epsilon since the text was
// last built. Callers set prefix, suffix and decimals after construction.
class TextLabelControlled : public TextLabel {
public:
    // Not owned, never written; must outlive the label.
    float* target;
    std::wstring prefix;
    std::wstring suffix;
    // Digits after the decimal point; 0 writes none and no point.
    int decimals = 0;
    float min;
    float max;
    // The clamped value read at the last update.
    float value;
    // The value the text was last built from.
    float lastValue;

    TextLabelControlled(float* target, float min, float max, BulletWorld* world, Font* font, Shader* textShader);

    void update(Step* step) override;

private:
    // Set once the text has been built: the first value shows whatever it is.
    bool valueShown = false;
};
