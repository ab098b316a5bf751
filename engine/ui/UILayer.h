#pragma once

#include "ui/NodeUI.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

class BulletDebugDrawer;
class ComponentShaderBase;
class OrthographicCamera;
class Sprite;

// The root of a two-dimensional user interface inside a scene, sized to its
// camera's bounds. It owns what its elements share: the physics world their
// picking bodies live in (the layer's own NodeBulletBody world), the
// orthographic camera that makes one unit one window pixel when its bounds
// are the window's, the per-step mouse ray test, an optional software cursor
// and a physics debug drawer drawn after everything else.
//
// Hit results of one step become events at the next: the ray test runs after
// the elements' updates.
class UILayer : public NodeUI {
public:
    // Ends of the current mouse ray, as points and as transforms.
    btVector3 rayFrom{0.0f, 0.0f, 0.0f};
    btVector3 rayTo{0.0f, 0.0f, 0.0f};
    btTransform rayFromTransform;
    btTransform rayToTransform;
    // Reused by every test.
    btCollisionWorld::AllHitsRayResultCallback rayCallback{rayFrom, rayTo};
    // Null until addCursorSprite.
    Sprite* cursor = nullptr;
    // Owned, through a transform of its own outside the layer's tree.
    OrthographicCamera* cam;
    // Debug mode 0 (draws nothing) until a caller sets one.
    BulletDebugDrawer* debugDrawer;
    // Textured, used by the cursor sprite; one reference held.
    ComponentShaderBase* shader;

    UILayer(float left, float right, float bottom, float top);
    ~UILayer() override;

    // Cheap when nothing changed: callers may call it every step.
    void resize(float left, float right, float bottom, float top);
    // Throws "mouse already exists" when there is one.
    Sprite* addCursorSprite();
    // Marks every mouse-enabled element under the ray, nested ones included;
    // visibility plays no part.
    void hitTest(NodeChild* node);

    void update(Step* step) override;
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    void load() override;
    void unload() override;

    // Horizontal dots per inch of a monitor mode; 96 when the monitor reports
    // no physical width.
    static float dotsPerInch(int physicalWidthMm, int modeWidthPixels);

private:
    Transform* cameraTransform;

    void resetRayCallback();
};
