/*
 * Measures and places a column. layoutChildren starts at the alignment anchor, lowered by the
 * contents height for TOP or by half of it for CENTER, then walks the children last to first,
 * raising y by each outer height.
 */
#include "ui/VerticalLinearLayout.h"

#include <vector>

VerticalLinearLayout::VerticalLinearLayout(BulletWorld* world) : LinearLayout(world) {}

float VerticalLinearLayout::getContentsHeight() {
    float sum = 0.0f;
    eachChildElement([&sum](NodeUI* child, Transform*) { sum += child->getHeight(true, true); });
    return sum;
}

void VerticalLinearLayout::layoutChildren() {
    const glm::vec3 anchor = getAlignmentAnchor();
    float y = anchor.y;
    if (verticalAlignment == CENTER) {
        // For example, with children 20 and 30 high under CENTER, y starts 25 below the anchor and
        // the column spans anchor − 25 to anchor + 25.
        y -= getContentsHeight() * 0.5f;
    } else if (verticalAlignment == TOP) {
        y -= getContentsHeight();
    }
    // Bottom up: the last child sits lowest.
    std::vector<std::pair<NodeUI*, Transform*>> column;
    // Collected first, since the walk below must run in reverse.
    eachChildElement([&column](NodeUI* child, Transform* wrapper) { column.emplace_back(child, wrapper); });
    for (auto entry = column.rbegin(); entry != column.rend(); ++entry) {
        NodeUI* child = entry->first;
        float x = anchor.x;
        if (horizontalAlignment == CENTER) {
            x -= child->getWidth(true, true) * 0.5f;
        } else if (horizontalAlignment == RIGHT) {
            x -= child->getWidth(true, true);
        }
        entry->second->translate(x, y, 0.0f, false);
        y += child->getHeight(true, true);
    }
}
