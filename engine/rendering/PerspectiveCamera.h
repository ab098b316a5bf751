#pragma once

#include "rendering/Camera.h"

// A camera with a perspective projection that eases towards the orientation
// its angles describe instead of jumping to it.
class PerspectiveCamera : public Camera {
public:
    // Share of the remaining turn covered per full-length step: 0 never turns, 1 turns at once.
    float interpolation = 0.15f;
    // The orientation before this update, where the easing starts.
    glm::quat lastOrientation{1.0f, 0.0f, 0.0f, 0.0f};

    PerspectiveCamera();

    glm::mat4 getProjectionMatrix(glm::vec2 screenSize) override;
    void setOrientation(glm::quat orientation) override;
    void update(Step* step) override;
};
