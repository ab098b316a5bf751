#pragma once

#include "ui/LinearLayout.h"

// Lines its children up from left to right; the row is aligned as a whole
// horizontally, each child on its own vertically.
class HorizontalLinearLayout : public LinearLayout {
public:
    explicit HorizontalLinearLayout(BulletWorld* world);

    // The sum of the children's outer widths.
    float getContentsWidth() override;
    void layoutChildren() override;
};
