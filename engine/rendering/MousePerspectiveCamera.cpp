/*
 * Attaches a camera controller under the camera's child transform, which owns it.
 */
#include "rendering/MousePerspectiveCamera.h"

#include "core/Transform.h"
#include "rendering/CameraController.h"

MousePerspectiveCamera::MousePerspectiveCamera() : controller(new CameraController(this)) {
    childTransform->addChild(controller);
}
