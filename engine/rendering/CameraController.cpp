/*
 * Lets the keyboard and mouse drive a camera. Each update, held arrow keys translate the camera's
 * first parent along the camera's rotated forward and right vectors. Cursor motion since the last
 * update changes the camera's yaw and pitch. The last cursor position is kept across updates,
 * starting from where the cursor was at construction.
 */
#include "rendering/CameraController.h"

#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Transform.h"
#include "rendering/Camera.h"

#include <cmath>

CameraController::CameraController(Camera* camera)
    : camera(camera), keyboard(&Keyboard::getInstance()), mouse(&Mouse::getInstance()),
      lastMouseX(mouse->rawX), lastMouseY(mouse->rawY) {}

void CameraController::update(Step*) {
    if (camera == nullptr) {
        return;
    }
    if (keysEnabled) {
        // The parent is moved, not the camera, so a camera without a parent ignores the keys.
        Transform* parent = camera->firstParent();
        if (parent != nullptr) {
            moveParent(parent);
        }
    }
    if (mouseEnabled) {
        turnCamera();
    }
}

void CameraController::moveParent(Transform* parent) {
    if (keyboard->keyDown(forwardKey)) {
        parent->translate(movementSpeed * camera->forwardVectorRotated);
    }
    if (keyboard->keyDown(backwardKey)) {
        parent->translate(-movementSpeed * camera->forwardVectorRotated);
    }
    if (keyboard->keyDown(leftKey)) {
        parent->translate(-movementSpeed * camera->rightVectorRotated);
    }
    if (keyboard->keyDown(rightKey)) {
        parent->translate(movementSpeed * camera->rightVectorRotated);
    }
}

void CameraController::turnCamera() {
    const double x = mouse->rawX;
    const double y = mouse->rawY;
    // The float machine epsilon; smaller changes leave the angles untouched.
    const double epsilon = 1.1920928955078125e-7;
    if (std::abs(x - lastMouseX) > epsilon) {
        // A change of +20 in x at speed 0.05 lowers yaw by 1 degree.
        camera->yaw -= (x - lastMouseX) * mouseSpeed;
    }
    if (std::abs(y - lastMouseY) > epsilon) {
        camera->pitch += (y - lastMouseY) * mouseSpeed;
    }
    // Stored even when the change was too small to turn, so the next update measures from here.
    lastMouseX = x;
    lastMouseY = y;
}
