/*
 * Keeps a camera's view in step with its yaw, pitch and roll. Each update rebuilds the
 * orientation, stores it on the child transform, rotates the local forward, up and right vectors
 * by it, and places the eye and the look-at spot at the child's world position. The view matrix
 * and both screen conversions are built from these, with the projection from the derived camera.
 */
#include "rendering/Camera.h"

#include "core/Transform.h"

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

Camera::Camera() = default;

glm::mat4 Camera::getViewMatrix() {
    return glm::lookAt(worldPosition, lookAtSpot, upVectorRotated);
}

glm::vec3 Camera::worldToScreen(glm::vec3 world, glm::uvec2 screenSize) {
    const glm::vec2 size(screenSize);
    const glm::vec4 clip = getProjectionMatrix(size) * getViewMatrix() * glm::vec4(world, 1.0f);
    // After the perspective divide, NDC -1..1 maps to 0..width: x = 0 on an 800-wide screen gives
    // 400.
    return glm::vec3((clip.x / clip.w + 1.0f) * size.x * 0.5f, (clip.y / clip.w + 1.0f) * size.y * 0.5f, clip.z);
}

glm::vec3 Camera::screenToWorld(glm::vec3 screen, glm::vec2 screenSize) {
    // Fractions 0..1 become NDC -1..1: 0.25 gives -0.5.
    const glm::vec3 ndc = (glm::clamp(screen, 0.0f, 1.0f) - 0.5f) * 2.0f;
    const glm::vec4 world = glm::inverse(getProjectionMatrix(screenSize) * getViewMatrix()) * glm::vec4(ndc, 1.0f);
    // Dividing by w undoes the perspective of the inverse projection.
    return glm::vec3(world) / world.w;
}

void Camera::setOrientation(glm::quat orientation) {
    childTransform->setOrientation(orientation);
}

void Camera::rotateVectors(glm::quat orientation) {
    forwardVectorRotated = orientation * forwardVectorLocal;
    upVectorRotated = orientation * upVectorLocal;
    rightVectorRotated = orientation * rightVectorLocal;
}

void Camera::update(Step* step) {
    setOrientation(calcOrientation());
    rotateVectors(childTransform->orientation);
    worldPosition = childTransform->getWorldPos(0);
    lookAtSpot = worldPosition + forwardVectorRotated;
    Entity::update(step);
}

glm::quat Camera::calcOrientation() const {
    glm::quat orientation(1.0f, 0.0f, 0.0f, 0.0f);
    // Yaw about up, then pitch about the local right, then roll about the local forward; each is
    // composed on the right, so it turns about the already-turned axes.
    orientation = glm::rotate(orientation, glm::radians(yaw), upVectorLocal);
    orientation = glm::rotate(orientation, glm::radians(pitch), rightVectorLocal);
    orientation = glm::rotate(orientation, glm::radians(roll), forwardVectorLocal);
    return orientation;
}
