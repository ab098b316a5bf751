/*
 * Value types for 2D points, rectangles and 3D boxes, each a Node; Box extends Rectangle with z
 * and depth, so the corner methods it inherits ignore z.
 */
#pragma once

#include "core/Node.h"

namespace orva {

class Point : public Node {
public:
    float x = 0.0f;
    float y = 0.0f;

    Point() = default;
    Point(float x, float y) : x(x), y(y) {}
};

// y grows upwards.
class Rectangle : public Node {
public:
    // (x, y) is the bottom-left corner: Rectangle(1, 2, 3, 4) has its top right at (4, 6).
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Rectangle() = default;
    Rectangle(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}

    Point getTopLeft() const;
    Point getTopRight() const;
    Point getBottomLeft() const;
    Point getBottomRight() const;
};

// x, y, z are the minimum corner.
class Box : public Rectangle {
public:
    float z = 0.0f;
    float depth = 0.0f;

    Box() = default;
    Box(float x, float y, float z, float width, float height, float depth)
        : Rectangle(x, y, width, height), z(z), depth(depth) {}
};

} // namespace orva
