/*
 * Corner points of a Rectangle whose y grows upwards, so the top corners lie at y + height.
 */
#include "core/Geometry.h"

namespace orva {

Point Rectangle::getTopLeft() const {
    return Point(x, y + height);
}

Point Rectangle::getTopRight() const {
    return Point(x + width, y + height);
}

Point Rectangle::getBottomLeft() const {
    return Point(x, y);
}

Point Rectangle::getBottomRight() const {
    return Point(x + width, y);
}

} // namespace orva
