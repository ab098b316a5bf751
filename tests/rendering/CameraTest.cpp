/*
 * Tests of the camera classes. They cover how yaw, pitch and roll turn a perspective camera's
 * forward, up and right vectors and its view matrix, and how the orientation eases toward its
 * target by a share set by interpolation and the global deltaRatio. They also check that world
 * points map to screen pixels and screen fractions map back to world points. For a mouse camera,
 * they check that its controller moves the parent transform on arrow keys and turns the camera on
 * cursor motion. A camera's fields take effect only after update(&orva::step), so each test sets
 * fields first and updates after. The globals orva::deltaRatio and orva::cursorMode and the
 * Keyboard and Mouse singletons outlive each test, so every test that depends on them sets them
 * itself.
 */
#include "Expectations.h"
#include "LogCapture.h"

#include "app/Engine.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Step.h"
#include "core/Transform.h"
#include "rendering/CameraController.h"
#include "rendering/MousePerspectiveCamera.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/PerspectiveCamera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks each component on its own, with the index in the trace, so a failure names the axis that
// is off.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE("component " + std::to_string(i));
        EXPECT_NEAR(actual[i], expected[i], tolerance);
    }
}

// The angle of the rotation a quaternion stands for, in degrees.
float turnedDegrees(const glm::quat& q) {
    // Taking |w| makes q and -q give the same angle, within 0 to 180; fmin keeps rounding above 1
    // out of acos, which would return NaN. Example: a 90 degree yaw has w = cos 45 = 0.7071, so 2
    // * acos(0.7071) gives 90.
    return glm::degrees(2.0f * std::acos(std::fmin(std::fabs(q.w) / glm::length(q), 1.0f)));
}

// The expected screen positions below put the top edge at height d * tan30 for a point d ahead,
// which is a 60 degree vertical field of view.
const float tan30 = std::tan(glm::radians(30.0f));

// A camera turned by yaw degrees about +y looks along (cos, 0, -sin).
void expectForwardAtYaw(const Camera& camera, float degrees) {
    // At 90 degrees this gives (0, 0, -1), the forward vector the yaw cases below expect.
    const float a = glm::radians(degrees);
    expectVec3(camera.forwardVectorRotated, {std::cos(a), 0.0f, -std::sin(a)});
}

} // namespace

// --- orientation and view ----------------------------------------------------

TEST(CameraTest, NewPerspectiveCameraLooksAlongXWithUpY) {
    PerspectiveCamera camera;
    camera.update(&orva::step);
    // Before update the vectors hold no turned values, so the first update is what fills them.
    expectMat4(camera.getViewMatrix(),
               glm::lookAt(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    expectVec3(camera.forwardVectorRotated, {1.0f, 0.0f, 0.0f});
    expectVec3(camera.upVectorRotated, {0.0f, 1.0f, 0.0f});
    // With forward +x and up +y, right is +z, which is forward cross up.
    expectVec3(camera.rightVectorRotated, {0.0f, 0.0f, 1.0f});
    expectVec3(camera.lookAtSpot, {1.0f, 0.0f, 0.0f});
    expectVec3(camera.worldPosition, {0.0f, 0.0f, 0.0f});
}

TEST(CameraTest, AnglesTurnTheVectorsYawFirstThenPitchThenRoll) {
    struct Case {
        const char* name;
        float yaw, pitch, roll;
        glm::vec3 forward, up, right;
    };
    const std::vector<Case> cases = {
        {"yaw", 90, 0, 0, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"pitch", 0, 90, 0, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"roll", 0, 0, 90, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        // Pitch turns about the right vector as yaw has left it.
        {"yaw then pitch", 90, 90, 0, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PerspectiveCamera camera;
        // Interpolation 1 makes one update take the target angles at once, so each case checks the
        // final turn rather than a partial ease.
        camera.interpolation = 1.0f;
        camera.yaw = c.yaw;
        camera.pitch = c.pitch;
        camera.roll = c.roll;
        camera.update(&orva::step);
        expectVec3(camera.forwardVectorRotated, c.forward);
        expectVec3(camera.upVectorRotated, c.up);
        expectVec3(camera.rightVectorRotated, c.right);
        // The look-at spot is position plus forward, and the position is the origin here, so it
        // equals the forward vector.
        expectVec3(camera.lookAtSpot, c.forward);
    }
}

TEST(CameraTest, PositionComesFromTheTransformHoldingTheCamera) {
    Transform root;
    auto* camera = new PerspectiveCamera();
    camera->interpolation = 1.0f;
    camera->yaw = 90.0f;
    root.addChild(camera)->translate(3.0f, 4.0f, 5.0f);
    // The root is moved after the camera is attached, and the expected position still includes it,
    // so the world position is read through the whole chain at update time: (1, 0, 0) + (3, 4, 5)
    // = (4, 4, 5).
    root.translate(1.0f, 0.0f, 0.0f);
    camera->update(&orva::step);

    expectVec3(camera->worldPosition, {4.0f, 4.0f, 5.0f});
    // At yaw 90 forward is (0, 0, -1), so the spot is one unit ahead of (4, 4, 5).
    expectVec3(camera->lookAtSpot, {4.0f, 4.0f, 4.0f});
    expectMat4(camera->getViewMatrix(), glm::lookAt(glm::vec3(4, 4, 5), glm::vec3(4, 4, 4), glm::vec3(0, 1, 0)));
}

TEST(CameraTest, TurningRebuildsTheTransformsMatrices) {
    PerspectiveCamera camera;
    camera.interpolation = 1.0f;
    camera.update(&orva::step);
    // Reading the matrix here caches the identity one, so the check below proves that turning
    // marks the cache stale instead of only passing on a first read.
    camera.childTransform->getModelMatrix(); // cache the unturned matrix

    camera.yaw = 90.0f;
    camera.update(&orva::step);
    EXPECT_FALSE(camera.childTransform->isIdentity);
    expectMat4(camera.childTransform->getModelMatrix(), glm::mat4_cast(glm::angleAxis(glm::radians(90.0f),
                                                                                     glm::vec3(0, 1, 0))));
}

// --- easing of the perspective camera ------------------------------------------

TEST(CameraTest, InterpolationZeroKeepsAndOneTakesTheTarget) {
    struct Case {
        const char* name;
        float interpolation;
        float expectedYaw; // of the orientation after the second update
    };
    const std::vector<Case> cases = {{"zero keeps the orientation", 0.0f, 30.0f},
                                     {"one takes the target at once", 1.0f, 90.0f}};
    // This stays set for later tests; tests that depend on the step length set their own value.
    orva::deltaRatio = 0.5; // neither extreme depends on the step length
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PerspectiveCamera camera;
        // The first update snaps to yaw 30 so the second update starts from a known orientation.
        camera.interpolation = 1.0f;
        camera.yaw = 30.0f;
        camera.update(&orva::step);

        camera.interpolation = c.interpolation;
        camera.yaw = 90.0f;
        camera.update(&orva::step);
        const glm::quat expected = glm::angleAxis(glm::radians(c.expectedYaw), glm::vec3(0, 1, 0));
        // q and -q are the same rotation, so the test compares |dot| with 1 instead of the
        // components.
        EXPECT_NEAR(std::fabs(glm::dot(camera.childTransform->orientation, expected)), 1.0f, 1e-6f);
        expectForwardAtYaw(camera, c.expectedYaw);
    }
}

TEST(CameraTest, EachStepClosesItsShareOfTheRemainingTurn) {
    struct Case {
        const char* name;
        double deltaRatio;
        std::vector<float> degreesAfterEachStep;
    };
    // The expected angles fit a share of 0.15 of the remaining turn per full step and 0.075 per
    // half step. Example: 90 * 0.15 = 13.5, then 13.5 + 76.5 * 0.15 = 24.975.
    const std::vector<Case> cases = {
        // 90 * (1 - 0.85^n)
        {"full-length steps", 1.0, {13.5f, 24.975f, 34.72875f}},
        // 90 * (1 - 0.925^n)
        {"half-length steps", 0.5, {6.75f, 12.99375f, 18.76921875f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orva::deltaRatio = c.deltaRatio;
        PerspectiveCamera camera;
        // Interpolation is left at its default, so the easing follows that default share.
        camera.yaw = 90.0f;
        for (size_t i = 0; i < c.degreesAfterEachStep.size(); i++) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            camera.update(&orva::step);
            const float turned = c.degreesAfterEachStep[i];
            EXPECT_NEAR(turnedDegrees(camera.childTransform->orientation), turned, 1e-3f);
            expectForwardAtYaw(camera, turned);
        }
    }
}

TEST(CameraTest, EasingTakesTheShorterArc) {
    orva::deltaRatio = 1.0;
    PerspectiveCamera camera;
    // 450 degrees is the same turn as 90, but its quaternion is the negated one:
    // the long way round would turn -40.5 degrees instead of +13.5.
    camera.yaw = 450.0f;
    // The assertion proves the setup: the target quaternion really lies on the far hemisphere, so
    // the test would catch easing that ignores the sign.
    ASSERT_LT(glm::dot(glm::quat(1, 0, 0, 0), glm::angleAxis(glm::radians(450.0f), glm::vec3(0, 1, 0))), 0.0f);
    camera.update(&orva::step);
    expectForwardAtYaw(camera, 13.5f);
}

TEST(CameraTest, NearlyEqualOrientationsAreMixedWithoutBreaking) {
    struct Case {
        const char* name;
        float targetYaw;
    };
    // Both targets lie within the linear-mix threshold of the 30 degree start.
    const std::vector<Case> cases = {{"same orientation", 30.0f}, {"a hair apart", 30.0001f}};
    orva::deltaRatio = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PerspectiveCamera camera;
        camera.interpolation = 1.0f;
        camera.yaw = 30.0f;
        camera.update(&orva::step);
        // The start is kept so the eased result can be compared component by component, with no
        // sign flip allowed.
        const glm::quat start = camera.childTransform->orientation;

        camera.interpolation = 0.15f;
        camera.yaw = c.targetYaw;
        camera.update(&orva::step);
        const glm::quat q = camera.childTransform->orientation;
        for (int i = 0; i < 4; i++) {
            // A near-zero angle between start and target must not produce NaN or infinity in any
            // component.
            EXPECT_TRUE(std::isfinite(q[i]));
            EXPECT_NEAR(q[i], start[i], 1e-6f);
        }
        expectForwardAtYaw(camera, 30.0f);
    }
}

// --- world and screen ----------------------------------------------------------

TEST(CameraTest, PerspectiveWorldToScreenPutsPointsWhereTheyAppear) {
    struct Case {
        const char* name;
        glm::vec3 world;
        glm::vec3 screen;
    };
    // The viewport is 800 by 600, so right-edge positions need the aspect ratio on top of tan30.
    const float aspect = 800.0f / 600.0f;
    // Clip z of a point d ahead is (101 d - 200) / 99 for near 1 and far 100.
    const std::vector<Case> cases = {
        {"the look-at point", {1, 0, 0}, {400, 300, -1}},
        {"straight ahead at the far plane", {100, 0, 0}, {400, 300, 100}},
        {"half way to the top edge", {2, tan30, 0}, {400, 450, 2.0f / 99.0f}},
        {"half way to the right edge", {2, 0, tan30 * aspect}, {600, 300, 2.0f / 99.0f}},
        {"bottom left corner", {3, -3 * tan30, -3 * tan30 * aspect}, {0, 0, 103.0f / 99.0f}},
    };
    PerspectiveCamera camera;
    camera.update(&orva::step);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(camera.worldToScreen(c.world, {800, 600}), c.screen, 1e-3f);
    }
}

TEST(CameraTest, OrthographicWorldToScreenMapsWorldOntoPixels) {
    const std::vector<glm::vec2> points = {{0, 0}, {800, 0}, {0, 600}, {800, 600}, {400, 300}, {200, 450}};
    // A camera whose bounds equal the viewport in pixels must map each point onto itself, corners
    // included.
    OrthographicCamera camera(0.0f, 800.0f, 0.0f, 600.0f, -1.0f, 1.0f);
    for (const glm::vec2& p : points) {
        SCOPED_TRACE("(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
        expectNear(camera.worldToScreen({p.x, p.y, 0.0f}, {800, 600}), {p.x, p.y, 0.0f}, 1e-3f);
    }
}

TEST(CameraTest, ScreenToWorldUndoesWorldToScreen) {
    const glm::uvec2 size(800, 600);
    const std::vector<glm::vec3> points = {{1, 0, 0}, {5, 1, -2}, {50, -20, 30}, {2, 0.5f, 0.5f}};

    PerspectiveCamera perspective;
    perspective.update(&orva::step);
    for (const glm::vec3& p : points) {
        SCOPED_TRACE("perspective " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
        const glm::vec3 s = perspective.worldToScreen(p, size);
        // The camera looks along +x from the origin, so clip w is the point's x.
        const glm::vec3 fractions(s.x / size.x, s.y / size.y, (s.z / p.x + 1.0f) * 0.5f);
        // The tolerance grows with distance because depth precision falls off far from the near
        // plane.
        expectNear(perspective.screenToWorld(fractions, size), p, 1e-3f * p.x);
    }

    OrthographicCamera orthographic(-4.0f, 4.0f, -4.0f, 4.0f, -100.0f, 100.0f);
    for (const glm::vec3& p : {glm::vec3(0, 0, 0), glm::vec3(-3, 2, 50), glm::vec3(3.5f, -1, -99)}) {
        SCOPED_TRACE("orthographic " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
        const glm::vec3 s = orthographic.worldToScreen(p, size);
        // For an orthographic projection clip w is 1, so s.z is already normalized depth and needs
        // no divide.
        const glm::vec3 fractions(s.x / size.x, s.y / size.y, (s.z + 1.0f) * 0.5f);
        expectNear(orthographic.screenToWorld(fractions, size), p, 1e-3f);
    }
}

TEST(CameraTest, ScreenToWorldClampsFractionsOutsideTheViewport) {
    struct Case {
        glm::vec3 screen;
        glm::vec3 world;
    };
    // Near -1 and far 1: the depth fraction runs from z = -1 to z = 1.
    const std::vector<Case> cases = {
        {{0.5f, 0.5f, 0.5f}, {400, 300, 0}},
        {{-0.5f, 1.7f, 2.0f}, {0, 600, 1}},
        {{2.0f, -1.0f, -1.0f}, {800, 0, -1}},
        {{-3.0f, -3.0f, -3.0f}, {0, 0, -1}},
    };
    OrthographicCamera camera(0.0f, 800.0f, 0.0f, 600.0f, -1.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + " " + std::to_string(c.screen.y) + " " +
                     std::to_string(c.screen.z));
        expectNear(camera.screenToWorld(c.screen, {800, 600}), c.world, 1e-3f);
    }
}

TEST(CameraTest, PerspectiveScreenToWorldClampsToTheFrustumCorners) {
    PerspectiveCamera camera;
    camera.update(&orva::step);
    const float aspect = 800.0f / 600.0f;
    // Past the top right of the far plane lands on its corner.
    expectNear(camera.screenToWorld({1.5f, 7.0f, 3.0f}, {800, 600}),
               {100.0f, 100.0f * tan30, 100.0f * tan30 * aspect}, 1e-1f);
}

// --- controller ----------------------------------------------------------------

namespace {

// A mouse-steered camera hanging under a root transform it can move.
class CameraControllerTest : public ::testing::Test {
protected:
    Transform root;
    // Set in SetUp and attached under root; the test body never deletes it.
    MousePerspectiveCamera* camera = nullptr;
    Keyboard& keyboard = Keyboard::getInstance();
    Mouse& mouse = Mouse::getInstance();

    void SetUp() override {
        orva::cursorMode = GLFW_CURSOR_DISABLED; // the mode in which the mouse follows the raw cursor
        orva::deltaRatio = 1.0;
        // A fixed starting cursor gives the camera a known position to measure later motion from.
        mouse.mousePositionListener(100.0, 200.0);
        camera = new MousePerspectiveCamera();
        // Interpolation 1 makes each step's turn show at once in the vectors that steer movement.
        camera->interpolation = 1.0f;
        // The second argument is passed as false the same way for every camera attached in these
        // tests.
        root.addChild(camera, false);
    }
};

} // namespace

TEST_F(CameraControllerTest, ArrowKeysMoveTheParentAlongTheCameraVectors) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        glm::vec3 moved;
    };
    // Turned by yaw 90: forward is -z and right is +x; two units per step.
    const std::vector<Case> cases = {
        {"forward", {GLFW_KEY_UP}, {0, 0, -2}},
        {"backward", {GLFW_KEY_DOWN}, {0, 0, 2}},
        {"left", {GLFW_KEY_LEFT}, {-2, 0, 0}},
        {"right", {GLFW_KEY_RIGHT}, {2, 0, 0}},
        {"forward and right together", {GLFW_KEY_UP, GLFW_KEY_RIGHT}, {2, 0, -2}},
        {"all four cancel", {GLFW_KEY_UP, GLFW_KEY_DOWN, GLFW_KEY_LEFT, GLFW_KEY_RIGHT}, {0, 0, 0}},
        {"other keys", {GLFW_KEY_W, GLFW_KEY_D}, {0, 0, 0}},
    };
    // Speed 2 at deltaRatio 1 gives the two units per step in the expected offsets.
    camera->controller->movementSpeed = 2.0f;
    // The mouse is off so cursor state left by other tests cannot add a turn.
    camera->controller->mouseEnabled = false;
    camera->yaw = 90.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets run per case, so each case measures one step from the origin with only its
        // own keys down.
        root.reset();
        keyboard.reset();
        for (int key : c.keys) {
            keyboard.keyDownListener(key);
        }
        camera->update(&orva::step);
        // The offset lands on the root transform, the camera's parent, not on the camera itself.
        expectVec3(root.translationVector, c.moved);
    }
}

TEST_F(CameraControllerTest, HeldKeysKeepMovingStepAfterStep) {
    keyboard.keyDownListener(GLFW_KEY_UP);
    // Movement must come from the held state too, not only from the first press.
    keyboard.update(&orva::step); // no longer just pressed, only held
    for (int i = 0; i < 3; i++) {
        camera->update(&orva::step);
    }
    // Yaw is 0, so forward is +x; three steps at the default speed give three units.
    expectVec3(root.translationVector, {3, 0, 0});
}

TEST_F(CameraControllerTest, DisabledKeysMoveNothing) {
    LogCapture log;
    // Keys held but disabled must leave the root untouched, both in its vector and in its identity
    // flag.
    camera->controller->keysEnabled = false;
    keyboard.keyDownListener(GLFW_KEY_UP);
    keyboard.keyDownListener(GLFW_KEY_RIGHT);
    camera->update(&orva::step);
    expectVec3(root.translationVector, {0, 0, 0});
    EXPECT_TRUE(root.isIdentity);
    // The empty capture shows that disabled keys write no log entry either.
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(CameraControllerTest, MouseMovementTurnsTheCamera) {
    struct Case {
        const char* name;
        double dx, dy;
        float yaw, pitch;
    };
    const std::vector<Case> cases = {
        {"unmoved", 0, 0, 0, 0},
        {"right and down", 10, -5, -0.5f, -0.25f},
        {"left only", -20, 0, 1.0f, 0},
        {"up only", 0, 40, 0, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->yaw = 0.0f;
        camera->pitch = 0.0f;
        // Each case moves relative to where the last case left the cursor, since the Mouse
        // singleton keeps its position.
        const double x = mouse.rawX + c.dx;
        const double y = mouse.rawY + c.dy;
        mouse.mousePositionListener(x, y);
        camera->update(&orva::step);
        EXPECT_FLOAT_EQ(camera->yaw, c.yaw);
        EXPECT_FLOAT_EQ(camera->pitch, c.pitch);
        EXPECT_FLOAT_EQ(camera->roll, 0.0f);
        // The next step measures from here, so standing still changes nothing more.
        camera->update(&orva::step);
        EXPECT_FLOAT_EQ(camera->yaw, c.yaw);
        EXPECT_FLOAT_EQ(camera->pitch, c.pitch);
    }
}

TEST_F(CameraControllerTest, MovementBeforeConstructionIsNotATurn) {
    // The cursor moves before this camera exists, so its controller must take the current position
    // as the baseline.
    mouse.mousePositionListener(500.0, 10.0);
    auto* late = new MousePerspectiveCamera();
    root.addChild(late, false);
    late->update(&orva::step);
    EXPECT_EQ(late->yaw, 0.0f);
    EXPECT_EQ(late->pitch, 0.0f);
}

TEST_F(CameraControllerTest, DisabledMouseTurnsNothing) {
    camera->controller->mouseEnabled = false;
    // The cursor jumps from (100, 200) to (300, 300), which would be a large turn if the mouse
    // were on.
    mouse.mousePositionListener(300.0, 300.0);
    camera->update(&orva::step);
    EXPECT_EQ(camera->yaw, 0.0f);
    EXPECT_EQ(camera->pitch, 0.0f);
}

TEST_F(CameraControllerTest, WithoutACameraNothingHappens) {
    LogCapture log;
    // A controller with no camera must tolerate key and mouse input on update without crashing and
    // without logging.
    CameraController controller(nullptr);
    keyboard.keyDownListener(GLFW_KEY_UP);
    mouse.mousePositionListener(300.0, 300.0);
    controller.update(&orva::step);
    EXPECT_TRUE(log.entries().empty());
}

TEST(CameraTest, MouseCameraOwnsItsControllerUnderItsTransform) {
    auto* camera = new MousePerspectiveCamera();
    ASSERT_NE(camera->controller, nullptr);
    EXPECT_EQ(camera->controller->camera, camera);
    // A mouse camera starts with interpolation 0.15, unlike the 1 that the fixture sets.
    EXPECT_FLOAT_EQ(camera->interpolation, 0.15f);
    ASSERT_EQ(camera->childTransform->children.size(), 1u);
    // The controller does not hang directly under the camera's transform but under a single
    // wrapper transform found through asTransform.
    Transform* wrapper = camera->childTransform->children[0]->asTransform;
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(wrapper->children.size(), 1u);
    EXPECT_EQ(wrapper->children[0], camera->controller);
    // Deleting the camera deletes the controller with it (the leak checker watches).
    delete camera;
}
