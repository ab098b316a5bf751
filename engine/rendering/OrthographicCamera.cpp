#include "rendering/OrthographicCamera.h"

#include <glm/gtc/matrix_transform.hpp>

OrthographicCamera::OrthographicCamera(float left, float right, float bottom, float top, float near, float far)
    : left(left), top(top), bottom(bottom), right(right) {
    nearClip = near;
    farClip = far;
    yaw = -90.0f;
    // Valid vectors and position before the first frame; there is no step yet.
    Camera::update(nullptr);
}

glm::mat4 OrthographicCamera::getProjectionMatrix(glm::vec2) {
    // The -90 degree yaw mirrors x in view space, so the bounds are negated to
    // keep left on the left.
    return glm::ortho(-left, -right, bottom, top, nearClip, farClip);
}
