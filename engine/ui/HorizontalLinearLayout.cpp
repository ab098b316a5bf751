/*
 * Places children left to right in a row. The start is shifted by the summed outer widths, and
 * each child is shifted by its own outer height.
 */
#include "ui/HorizontalLinearLayout.h"

HorizontalLinearLayout::HorizontalLinearLayout(BulletWorld* world) : LinearLayout(world) {}

float HorizontalLinearLayout::getContentsWidth() {
    float sum = 0.0f;
    eachChildElement([&sum](NodeUI* child, Transform*) { sum += child->getWidth(true, true); });
    return sum;
}

void HorizontalLinearLayout::layoutChildren() {
    const glm::vec3 anchor = getAlignmentAnchor();
    float x = anchor.x;
    if (horizontalAlignment == CENTER) {
        // Example: a 200-wide centred layout with children 30 and 50 wide has its anchor at 100
        // and starts at 60, so the second child lands at 90.
        x -= getContentsWidth() * 0.5f;
    } else if (horizontalAlignment == RIGHT) {
        x -= getContentsWidth();
    }
    eachChildElement([&](NodeUI* child, Transform* wrapper) {
        float y = anchor.y;
        if (verticalAlignment == CENTER) {
            y -= child->getHeight(true, true) * 0.5f;
        } else if (verticalAlignment == TOP) {
            y -= child->getHeight(true, true);
        }
        wrapper->translate(x, y, 0.0f, false);
        x += child->getWidth(true, true);
    });
}
