#pragma once

#include "core/Entity.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// An entity that views the scene from the world position of its child
// transform, oriented each update from yaw, pitch and roll (degrees).
class Camera : public Entity {
public:
    glm::vec3 forwardVectorLocal{1.0f, 0.0f, 0.0f};
    glm::vec3 forwardVectorRotated{1.0f, 0.0f, 0.0f};
    glm::vec3 upVectorLocal{0.0f, 1.0f, 0.0f};
    glm::vec3 upVectorRotated{0.0f, 1.0f, 0.0f};
    glm::vec3 rightVectorLocal{0.0f, 0.0f, 1.0f};
    glm::vec3 rightVectorRotated{0.0f, 0.0f, 1.0f};
    float fieldOfView = 60.0f;
    float pitch = 0.0f;
    float yaw = 0.0f;
    float roll = 0.0f;
    float nearClip = 1.0f;
    float farClip = 100.0f;
    glm::vec3 lookAtSpot{0.0f, 0.0f, 1.0f};
    glm::vec3 worldPosition{0.0f, 0.0f, 0.0f};

    Camera();

    virtual glm::mat4 getViewMatrix();
    virtual glm::mat4 getProjectionMatrix(glm::vec2 screenSize) = 0;
    // Window pixels with y growing upwards; z is the clip-space depth, not divided.
    virtual glm::vec3 worldToScreen(glm::vec3 world, glm::uvec2 screenSize);
    // screen holds viewport fractions (y upwards) and a depth fraction, each clamped to [0, 1].
    virtual glm::vec3 screenToWorld(glm::vec3 screen, glm::vec2 screenSize);
    virtual void setOrientation(glm::quat orientation);
    virtual void rotateVectors(glm::quat orientation);

    void update(Step* step) override;

protected:
    // The orientation yaw, pitch and roll describe.
    glm::quat calcOrientation() const;
};
