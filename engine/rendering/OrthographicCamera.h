#pragma once

#include "rendering/Camera.h"

// A camera with a flat projection between its four bounds, turned so that
// world x runs to the right and world y upwards on the screen.
class OrthographicCamera : public Camera {
public:
    float left;
    float top;
    float bottom;
    float right;

    OrthographicCamera(float left, float right, float bottom, float top, float near, float far);

    glm::mat4 getProjectionMatrix(glm::vec2 screenSize) override;
};
