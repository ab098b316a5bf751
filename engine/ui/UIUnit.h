#pragma once

#include "core/Node.h"

// One edge or dimension of a user-interface box: pixels, a ratio of another
// unit, or a size taken from the contents. Reading never evaluates: the value
// of a ratio or automatic unit is the one its element computed last.
class UIUnit : public Node {
public:
    enum Type : int {
        PIXEL = 0,
        RATIO = 1,
        AUTO = 2,
    };

    // What a RATIO unit multiplies; null means nothing, which counts as 0.
    UIUnit* reference = nullptr;
    // The reference was taken from the element's parent: it is found again
    // from the new parent when the element moves, and is null while it has none.
    bool followsParent = false;
    float pixels = 0.0f;
    float ratio = 1.0f;
    // The value of a RATIO or AUTO unit as last evaluated.
    float computed = 0.0f;
    int type = PIXEL;

    float getValue() const;
    // A RATIO unit's value from its reference's current value.
    float evaluateRatio() const;
};
