#pragma once

#include "core/Transform.h"
#include "physics/NodeBulletBody.h"
#include "ui/UIUnit.h"

#include <functional>
#include <glm/vec3.hpp>
#include <string>

class BulletWorld;
class ComponentShaderBase;
class FBOTexture;
class MeshEntity;
class Mouse;
class OrthographicCamera;
class Plane;
class ShaderComponentAlpha;
class ShaderComponentTint;
class StandardFrameBuffer;
class Texture;
class TriMesh;

namespace orva {
class EventManager;
}

// Base of every user-interface element: a box of margins, paddings and a
// content size, a flat-coloured background quad, child elements each in a
// wrapper transform of their own, mouse events from the UI layer's ray test,
// and an optional mode in which the element draws its subtree into a texture
// and then shows that texture.
//
// Coordinates are UI-world pixels with y upwards; the box starts at the
// element's origin (bottom left). Layout is lazy: sizes are evaluated when a
// setter asks for it, positions at the update after the element is marked
// layoutDirty.
//
// Mouse events ("mousein", "mouseout", "mousedown", "mouseup", "click",
// "mousewheel") are queued on eventManager and reach listeners at the
// element's next update; each carries the element as its node "target".
class NodeUI : public NodeBulletBody {
public:
    enum RenderMode : int {
        RENDER_DIRECT = 0,
        RENDER_TEXTURE = 1,
    };

    // Shared by every element, made by the first one; the engine's shut-down
    // releases them (releaseSharedResources).
    static ComponentShaderBase* bgShader;
    // Components of bgShader; each element sets its colour into them just before it draws.
    static ShaderComponentTint* bgShaderTint;
    static ShaderComponentAlpha* bgShaderAlpha;
    // The six corners every collider is built from, overwritten in place.
    static TriMesh* colliderMesh;
    // Drops the statics' references; the next element makes them again.
    static void releaseSharedResources();

    // Owned.
    orva::EventManager* eventManager;
    // Takes part in picking; changed through setMouseEnabled.
    bool mouseEnabled = false;
    UIUnit marginLeft;
    UIUnit marginRight;
    UIUnit marginBottom;
    UIUnit marginTop;
    UIUnit paddingLeft;
    UIUnit paddingRight;
    UIUnit paddingBottom;
    UIUnit paddingTop;
    Mouse* mouse;
    bool isHovered = false;
    // A press began on the element and has not been released.
    bool isDown = false;
    // One wrapper transform per child element.
    Transform* uiElements;
    // The content size.
    UIUnit width;
    UIUnit height;
    // Background colour minus 1 per channel: (0, 0, 0) is white.
    glm::vec3 bgTint{0.0f, 0.0f, 0.0f};
    float bgAlpha = 1.0f;
    // The element that added this one with addChild; ratio units search its chain.
    NodeUI* nodeUIParent = nullptr;
    // Spans (0, 0) to (1, 1), scaled to the padded box. Textures added to its
    // mesh are drawn under the tint.
    Plane* background;
    // Texture mode: made on first use.
    OrthographicCamera* textureCam = nullptr;
    StandardFrameBuffer* frameBuffer = nullptr;
    // The element's image; the texture plane's mesh holds its only reference.
    FBOTexture* renderedTexture = nullptr;
    MeshEntity* texturePlane = nullptr;
    // 1: pixel sizes given to setPixelWidth/Height include margins and paddings.
    int boxSizing = 1;
    // Written by the UI layer's hit test, consumed by the next update.
    bool mouseOverThisStep = false;
    // Places the padded box at (marginLeft, marginBottom).
    Transform* boxTransform;
    // Places the contents at (paddingLeft, paddingBottom) inside the padded box.
    Transform* contentsTransform;
    bool textureDirty = false;
    bool layoutDirty = true;
    int renderMode = RENDER_DIRECT;

    // world is the UI layer's, where the picking body lives; it may be null for
    // elements that never pick.
    NodeUI(BulletWorld* world, bool mouseEnabled);
    ~NodeUI() override;

    virtual void onMouseDown();
    virtual void onMouseUp();
    virtual void onClick();
    virtual void onMouseIn();
    virtual void onMouseOut();

    // Sizes, then the background's scale, then the positions of box and contents.
    virtual void invalidateLayout();

    // A value below 0 makes the edge automatic, one up to 1.00001 a ratio of the
    // nearest ancestor size that is not automatic, a larger one pixels.
    virtual void setPaddingLeft(float v);
    virtual void setPaddingRight(float v);
    virtual void setPaddingTop(float v);
    virtual void setPaddingBottom(float v);
    virtual void setPadding(float left, float right, float bottom, float top);
    virtual void setPadding(float leftRight, float bottomTop);
    virtual void setPadding(float all);
    void setMarginLeft(float v);
    void setMarginRight(float v);
    void setMarginBottom(float v);
    void setMarginTop(float v);
    void setMargin(float leftRight, float bottomTop);

    // Below 0 automatic, up to 1.00001 a ratio of the parent, otherwise pixels.
    // A ratio of the parent, as an edge's, follows the element to a new parent.
    void setWidth(float v);
    void setHeight(float v);
    // reference null: a ratio of nothing, which evaluates to 0. A ratio of the
    // parent follows the element to a new parent; any other reference must
    // outlive the ratio.
    virtual void setWidthRatio(float ratio, NodeUI* reference);
    virtual void setHeightRatio(float ratio, NodeUI* reference);
    virtual void setPixelWidth(float px);
    virtual void setPixelHeight(float px);
    virtual void setWidthAuto();
    virtual void setHeightAuto();
    virtual void setWidthFromHeight(float ratio);
    virtual void setHeightFromWidth(float ratio);
    // Re-evaluate this element's ratio and automatic units on the axis, then the children's.
    virtual void autoResizeWidth();
    virtual void autoResizeHeight();
    void autoResizeChildrenWidth();
    void autoResizeChildrenHeight();

    // Channels 0 to 1; the colour multiplies any texture of the background.
    virtual void setBackgroundColor(float r, float g, float b, float a);
    // The element's image at its outer size, redrawn into the frame buffer.
    virtual Texture* renderToTexture(RenderOptions* renderOptions);
    virtual MeshEntity* setUpTextureRendering();

    virtual float getWidth(bool includePadding, bool includeMargin);
    virtual float getWidth();
    virtual float getHeight(bool includePadding, bool includeMargin);
    virtual float getHeight();

    // Returns the child's new wrapper. invalidateTree marks this element and
    // its descendants for layout and texture redraw.
    virtual Transform* addChild(NodeUI* child, bool invalidateTree = true);
    // -1 when the element is not a child; the child is detached, not deleted.
    virtual int removeChild(NodeUI* child, bool invalidateTree = true);
    // Descendants depth first, each after its own descendants; then this element.
    virtual void forEachChildNodeUI(const std::function<void(NodeUI*)>& fn, bool includeSelf);

    // The largest outer size among the child elements, 0 without children.
    virtual float getContentsWidth();
    virtual float getContentsHeight();
    virtual void positionContents();

    void setMouseEnabled(bool enabled);
    void setRenderModeTexture();
    // Rebuilds the picking shape from the padded box where it is now.
    void updateCollider();
    // True when this element or a visible descendant needs its image redrawn.
    bool checkTextureDirty();
    // Marks layoutDirty and textureDirty on the element and every descendant.
    void invalidateTree();
    // Calls fn(element, wrapper) for each child element, in order; entries of
    // uiElements that are not wrappers of elements are skipped.
    template <typename Fn>
    void eachChildElement(Fn fn);

    // Moves the element's wrapper: the picking body itself never moves.
    void moveBody(float x, float y, float z, bool relative) override;
    void update(Step* step) override;
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    void setVisible(bool visible) override;
    void load() override;
    void unload() override;

protected:
    void queueEvent(const std::string& type);
    void renderDirect(MatrixStack* matrixStack, RenderOptions* renderOptions);
    // True when drawing the background now would change nothing: it is fully
    // transparent, blended over what is there and tests no depth.
    bool backgroundLeavesNoTrace() const;
    void renderThroughTexture(MatrixStack* matrixStack, RenderOptions* renderOptions);
    // Deletes the texture-mode objects; the next texture render makes them again.
    void deleteTextureObjects();

private:
    // The background's wrapper: its scale is the padded size.
    Transform* backgroundTransform;

    void createSharedResources();
    // The edge rule shared by margins and paddings.
    void setEdge(UIUnit& unit, float v, bool horizontal);
    UIUnit* ratioReference(bool horizontal);
    // After a move: the ratios taken from the parent, in the element and its
    // descendants (whose edges may reach past it), find it again from where
    // the element is now, so that none points into a parent it left.
    void followParent();
    void findParentReferences();
};

template <typename Fn>
void NodeUI::eachChildElement(Fn fn) {
    for (std::size_t i = 0; i < uiElements->children.size(); ++i) {
        Transform* wrapper = uiElements->children[i]->asTransform;
        if (wrapper == nullptr || wrapper->children.empty()) {
            continue;
        }
        if (NodeUI* element = wrapper->children.front()->asNodeUI) {
            fn(element, wrapper);
        }
    }
}
