#include "rendering/PerspectiveCamera.h"

#include "core/Step.h"
#include "core/Transform.h"

#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace {

// Spherical interpolation along the shorter arc. Nearly equal orientations are
// mixed linearly, where the sine of the angle between them would vanish.
glm::quat slerpShorter(const glm::quat& from, glm::quat to, float t) {
    float cosAngle = glm::dot(from, to);
    if (cosAngle < 0.0f) {
        to = -to;
        cosAngle = -cosAngle;
    }
    if (cosAngle > 0.9999998807907104f) {
        return glm::quat(glm::mix(from.w, to.w, t), glm::mix(from.x, to.x, t), glm::mix(from.y, to.y, t),
                         glm::mix(from.z, to.z, t));
    }
    const float angle = std::acos(cosAngle);
    return (std::sin((1.0f - t) * angle) * from + std::sin(t * angle) * to) / std::sin(angle);
}

} // namespace

PerspectiveCamera::PerspectiveCamera() = default;

glm::mat4 PerspectiveCamera::getProjectionMatrix(glm::vec2 screenSize) {
    return glm::perspective(fieldOfView * 0.017453292f, screenSize.x / screenSize.y, nearClip, farClip);
}

void PerspectiveCamera::setOrientation(glm::quat orientation) {
    if (interpolation == 0.0f) {
        orientation = lastOrientation;
    } else if (interpolation != 1.0f) {
        // A shorter step turns proportionally less, so the easing keeps its pace at any frame rate.
        const float t = interpolation * static_cast<float>(orva::deltaRatio);
        orientation = slerpShorter(lastOrientation, orientation, t);
    }
    Camera::setOrientation(orientation);
}

void PerspectiveCamera::update(Step* step) {
    lastOrientation = childTransform->orientation;
    Camera::update(step);
}
