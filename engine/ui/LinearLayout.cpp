/*
 * Starts out sized by its contents. The anchor is 0, half or all of the width and of the height,
 * depending on each alignment.
 */
#include "ui/LinearLayout.h"

LinearLayout::LinearLayout(BulletWorld* world) : Layout(world) {
    setWidthAuto();
    setHeightAuto();
}

glm::vec3 LinearLayout::getAlignmentAnchor() {
    glm::vec3 anchor(0.0f, 0.0f, 0.0f);
    if (horizontalAlignment == CENTER) {
        // For example, a 120-wide centred layout has its anchor at x = 60.
        anchor.x = getWidth() * 0.5f;
    } else if (horizontalAlignment == RIGHT) {
        anchor.x = getWidth();
    }
    if (verticalAlignment == CENTER) {
        anchor.y = getHeight() * 0.5f;
    } else if (verticalAlignment == TOP) {
        anchor.y = getHeight();
    }
    return anchor;
}
