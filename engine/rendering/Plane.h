#pragma once

#include "rendering/MeshEntity.h"

#include <string>

// A square quad of the given size, moved back by the offsets: the background of
// every user-interface element, which builds Plane(1, -0.5, -0.5, 0) to span
// (0, 0) to (1, 1).
class Plane : public MeshEntity {
public:
    Plane(float size, float offsetX, float offsetY, float offsetZ);

    virtual std::string typeName();
};
