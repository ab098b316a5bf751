#pragma once

#include "ui/Layout.h"

#include <glm/vec3.hpp>

// A layout that lines its children up along one axis and aligns them on both.
// Its width and height follow its contents until a caller sets them.
class LinearLayout : public Layout {
public:
    // Horizontal alignments are LEFT, CENTER and RIGHT; vertical ones BOTTOM,
    // CENTER and TOP.
    enum Alignment : int {
        LEFT = 0,
        BOTTOM = 0,
        CENTER = 1,
        RIGHT = 2,
        TOP = 2,
    };

    int horizontalAlignment = LEFT;
    int verticalAlignment = BOTTOM;

    explicit LinearLayout(BulletWorld* world);

    // The point of the content box the alignments refer to.
    glm::vec3 getAlignmentAnchor();
};
