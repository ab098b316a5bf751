#pragma once

#include "ui/LinearLayout.h"

// Stacks its children so that the first ends on top and they read top to
// bottom in the order added; the column is aligned as a whole vertically,
// each child on its own horizontally.
class VerticalLinearLayout : public LinearLayout {
public:
    explicit VerticalLinearLayout(BulletWorld* world);

    // The sum of the children's outer heights.
    float getContentsHeight() override;
    void layoutChildren() override;
};
