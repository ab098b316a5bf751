/*
 * Implements the UI element: a box of margins, padding, width and height, each given in pixels, as
 * a ratio of another unit or sized by its contents. It also holds a background plane, child
 * elements each held in its own wrapper transform, and optional mouse picking through a static
 * physics body. Sizes flow downward, because autoResizeWidth and autoResizeHeight recompute ratio
 * edges, then the element's own size, then each child's. update runs queued events, lays out again
 * while layoutDirty is set, refreshes the collider and turns mouse state into queued events.
 * Drawing is either direct, with one shared background shader whose tint and alpha each element
 * sets before it draws, or through a cached frame-buffer image that is redrawn only while
 * textureDirty is set.
 */
#include "ui/NodeUI.h"

#include "core/Event.h"
#include "core/EventManager.h"
#include "core/MatrixStack.h"
#include "core/Mouse.h"
#include "physics/BulletWorld.h"
#include "rendering/FBOTexture.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/Plane.h"
#include "rendering/RenderOptions.h"
#include "rendering/StandardFrameBuffer.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentAlpha.h"
#include "shaders/ShaderComponentDepthOffset.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"
#include "shaders/ShaderComponentTint.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <limits>

// Shared by every element. The first constructor that finds bgShader null creates them, and only
// releaseSharedResources drops them; the tint and alpha pointers point into bgShader's component
// list.
ComponentShaderBase* NodeUI::bgShader = nullptr;
ShaderComponentTint* NodeUI::bgShaderTint = nullptr;
ShaderComponentAlpha* NodeUI::bgShaderAlpha = nullptr;
// Scratch mesh shared by all picking elements. Each updateCollider writes its own corners into it
// just before building its hull, so only the content at that moment matters.
TriMesh* NodeUI::colliderMesh = nullptr;

namespace {

// Edge values at or below this become zero pixels rather than a tiny ratio.
constexpr float epsilon = std::numeric_limits<float>::epsilon();
// The largest value an edge setter or setWidth still takes as a ratio.
constexpr float ratioLimit = 1.00001f;
// Picking bodies are static and collide with everything.
constexpr short pickingGroup = 1;
// All bits set.
constexpr short pickingMask = static_cast<short>(0xFFFF);

// Applied to each element of a subtree by invalidateTree: the next update lays it out again, and
// in texture mode it is drawn again.
void markForRedraw(NodeUI* element) {
    element->layoutDirty = true;
    element->textureDirty = true;
}

} // namespace

NodeUI::NodeUI(BulletWorld* world, bool mouseEnabled)
    : NodeBulletBody(world),
      eventManager(new orva::EventManager()),
      mouse(&Mouse::getInstance()),
      uiElements(new Transform()),
      background(new Plane(1.0f, -0.5f, -0.5f, 0.0f)),
      boxTransform(new Transform()),
      contentsTransform(new Transform()) {
    // asNodeUI lets walks over plain nodes, such as checkTextureDirty, reach this element without
    // a cast.
    nodeType |= NodeType::UI;
    asNodeUI = this;
    if (bgShader == nullptr) {
        createSharedResources();
    }
    background->setShader(bgShader, true);

    // Tree: childTransform holds boxTransform, which is offset by the margins. boxTransform holds
    // the background and contentsTransform, which is offset by the padding. contentsTransform
    // holds uiElements, the wrappers of the children.
    childTransform->addChild(boxTransform, false);
    // The wrapper that invalidateLayout scales to the padded size.
    backgroundTransform = boxTransform->addChild(background, true);
    boxTransform->addChild(contentsTransform, false);
    contentsTransform->addChild(uiElements, false);

    // mouseEnabled starts false, so a request for picking builds the collider now.
    setMouseEnabled(mouseEnabled);
}

NodeUI::~NodeUI() {
    // Frees the frame buffer, camera and image plane, which are built lazily for texture mode.
    deleteTextureObjects();
    delete eventManager;
}

void NodeUI::createSharedResources() {
    bgShader = new ComponentShaderBase(true);
    bgShader->name = "NodeUI background shader";
    // This extra reference keeps the shader alive while elements come and go;
    // releaseSharedResources gives it back.
    bgShader->incrementReferenceCount();
    bgShaderTint = new ShaderComponentTint(bgShader, 0.0f, 0.0f, 0.0f);
    bgShaderAlpha = new ShaderComponentAlpha(bgShader, 1.0f);
    // The tint and alpha components are also kept in the statics so that each draw can set them.
    bgShader->components.push_back(new ShaderComponentMVP(bgShader));
    bgShader->components.push_back(new ShaderComponentTexture(bgShader, -1.0f));
    bgShader->components.push_back(bgShaderTint);
    bgShader->components.push_back(bgShaderAlpha);
    bgShader->components.push_back(new ShaderComponentDepthOffset(bgShader));
    bgShader->compileShader();
}

void NodeUI::releaseSharedResources() {
    if (bgShader != nullptr) {
        bgShader->decrementAndDelete();
        // Nulled, so that the next constructor builds them all again.
        bgShader = nullptr;
        bgShaderTint = nullptr;
        bgShaderAlpha = nullptr;
    }
    if (colliderMesh != nullptr) {
        colliderMesh->decrementAndDelete();
        colliderMesh = nullptr;
    }
}

// Mouse state machine.

void NodeUI::onMouseDown() {
    isHovered = true;
    isDown = true;
    queueEvent("mousedown");
}

void NodeUI::onMouseUp() {
    // A click needs the press to have begun on this element and the release to come while it is
    // hovered; update clears isDown when the button is released elsewhere.
    if (isHovered && isDown) {
        onClick();
    }
    isDown = false;
    queueEvent("mouseup");
}

void NodeUI::onClick() {
    queueEvent("click");
}

void NodeUI::onMouseIn() {
    isHovered = true;
    queueEvent("mousein");
}

void NodeUI::onMouseOut() {
    isHovered = false;
    queueEvent("mouseout");
}

void NodeUI::queueEvent(const std::string& type) {
    // update runs the manager before it reaches the mouse code, so events queued during one update
    // are only seen by a later manager update.
    auto* event = new orva::Event(type);
    event->manager = eventManager;
    event->setNodeData("target", this);
    eventManager->queue.push_back(event);
}

// Box model.

UIUnit* NodeUI::ratioReference(bool horizontal) {
    // The nearest ancestor whose size in this direction is not AUTO, or the root if every ancestor
    // is AUTO. Example: inside an auto-width row within a 300-wide panel, horizontal edge ratios
    // refer to the panel's width. Without a parent the result is null.
    NodeUI* element = nodeUIParent;
    if (element == nullptr) {
        return nullptr;
    }
    auto dimension = [horizontal](NodeUI* e) -> UIUnit& { return horizontal ? e->width : e->height; };
    while (dimension(element).type == UIUnit::AUTO && element->nodeUIParent != nullptr) {
        element = element->nodeUIParent;
    }
    return &dimension(element);
}

void NodeUI::setEdge(UIUnit& unit, float v, bool horizontal) {
    UIUnit* reference = ratioReference(horizontal);
    // Examples: -1 gives AUTO, 0 gives 0 pixels, 0.5 gives half the reference, 1 gives the whole
    // reference, and 2 gives 2 pixels. Pixel values between epsilon and ratioLimit cannot be
    // expressed.
    if (v < 0.0f) {
        // The unit keeps its last computed value; nothing recomputes it.
        unit.type = UIUnit::AUTO;
    } else if (v <= epsilon) {
        unit.type = UIUnit::PIXEL;
        unit.pixels = 0.0f;
    } else if (v <= ratioLimit) {
        unit.type = UIUnit::RATIO;
        unit.ratio = v;
        // followsParent lets followParent rebind this reference when the element moves to another
        // parent.
        unit.reference = reference;
        unit.followsParent = true;
    } else {
        unit.type = UIUnit::PIXEL;
        unit.pixels = v;
    }
}

void NodeUI::setPaddingLeft(float v) {
    setEdge(paddingLeft, v, true);
}

void NodeUI::setPaddingRight(float v) {
    setEdge(paddingRight, v, true);
}

void NodeUI::setPaddingTop(float v) {
    setEdge(paddingTop, v, false);
}

void NodeUI::setPaddingBottom(float v) {
    setEdge(paddingBottom, v, false);
}

// The arguments run left, right, bottom, top.
void NodeUI::setPadding(float left, float right, float bottom, float top) {
    setPaddingLeft(left);
    setPaddingRight(right);
    setPaddingBottom(bottom);
    setPaddingTop(top);
}

void NodeUI::setPadding(float leftRight, float bottomTop) {
    setPadding(leftRight, leftRight, bottomTop, bottomTop);
}

void NodeUI::setPadding(float all) {
    setPadding(all, all, all, all);
}

void NodeUI::setMarginLeft(float v) {
    setEdge(marginLeft, v, true);
}

void NodeUI::setMarginRight(float v) {
    setEdge(marginRight, v, true);
}

void NodeUI::setMarginBottom(float v) {
    setEdge(marginBottom, v, false);
}

void NodeUI::setMarginTop(float v) {
    setEdge(marginTop, v, false);
}

void NodeUI::setMargin(float leftRight, float bottomTop) {
    setMarginLeft(leftRight);
    setMarginRight(leftRight);
    setMarginBottom(bottomTop);
    setMarginTop(bottomTop);
}

// Unlike an edge, 0 becomes a ratio of 0. The ratio is of the direct parent's width even when that
// width is AUTO, while edges skip AUTO ancestors.
void NodeUI::setWidth(float v) {
    if (v < 0.0f) {
        setWidthAuto();
    } else if (v <= ratioLimit) {
        setWidthRatio(v, nodeUIParent);
        // Set after setWidthRatio has cleared it, so that a reparented element follows its new
        // parent.
        width.followsParent = true;
    } else {
        setPixelWidth(v);
    }
}

void NodeUI::setHeight(float v) {
    if (v < 0.0f) {
        setHeightAuto();
    } else if (v <= ratioLimit) {
        setHeightRatio(v, nodeUIParent);
        height.followsParent = true;
    } else {
        setPixelHeight(v);
    }
}

// Called directly, the reference stays fixed through reparenting; a null element leaves the
// reference null.
void NodeUI::setWidthRatio(float ratio, NodeUI* reference) {
    width.type = UIUnit::RATIO;
    width.ratio = ratio;
    width.reference = reference != nullptr ? &reference->width : nullptr;
    width.followsParent = false;
    autoResizeWidth();
}

void NodeUI::setHeightRatio(float ratio, NodeUI* reference) {
    height.type = UIUnit::RATIO;
    height.ratio = ratio;
    height.reference = reference != nullptr ? &reference->height : nullptr;
    height.followsParent = false;
    autoResizeHeight();
}

void NodeUI::setPixelWidth(float px) {
    // With boxSizing 1 the given size includes the edges. Example: 200 with padding 10 and margin
    // 5 on each side stores 170, and getWidth(true, true) gives 200 again. The subtraction happens
    // only here: later edge changes do not redo it.
    if (boxSizing == 1) {
        px -= marginLeft.getValue() + paddingLeft.getValue() + paddingRight.getValue() + marginRight.getValue();
    }
    width.type = UIUnit::PIXEL;
    width.pixels = px;
    autoResizeChildrenWidth();
}

void NodeUI::setPixelHeight(float px) {
    if (boxSizing == 1) {
        px -= marginBottom.getValue() + paddingBottom.getValue() + paddingTop.getValue() + marginTop.getValue();
    }
    height.type = UIUnit::PIXEL;
    height.pixels = px;
    autoResizeChildrenHeight();
}

void NodeUI::setWidthAuto() {
    width.type = UIUnit::AUTO;
    // Takes the children's current outer sizes; the children are resized afterwards.
    width.computed = getContentsWidth();
    autoResizeChildrenWidth();
}

void NodeUI::setHeightAuto() {
    height.type = UIUnit::AUTO;
    height.computed = getContentsHeight();
    autoResizeChildrenHeight();
}

// Follows this element's own height; followsParent is false, so reparenting leaves the height as
// the reference.
void NodeUI::setWidthFromHeight(float ratio) {
    width.type = UIUnit::RATIO;
    width.ratio = ratio;
    width.reference = &height;
    width.followsParent = false;
    autoResizeWidth();
}

void NodeUI::setHeightFromWidth(float ratio) {
    height.type = UIUnit::RATIO;
    height.ratio = ratio;
    height.reference = &width;
    height.followsParent = false;
    autoResizeHeight();
}

void NodeUI::autoResizeWidth() {
    // Edges are computed first, so the boxSizing subtraction below uses this pass's values.
    for (UIUnit* edge : {&marginLeft, &paddingLeft, &paddingRight, &marginRight}) {
        if (edge->type == UIUnit::RATIO) {
            edge->computed = edge->evaluateRatio();
        }
    }
    if (width.type == UIUnit::RATIO) {
        width.computed = width.evaluateRatio();
        if (boxSizing == 1) {
            width.computed -=
                marginLeft.getValue() + paddingLeft.getValue() + paddingRight.getValue() + marginRight.getValue();
        }
    } else if (width.type == UIUnit::AUTO) {
        width.computed = getContentsWidth();
    }
    // Children go after this width, so their ratios of it see the new value.
    autoResizeChildrenWidth();
}

void NodeUI::autoResizeHeight() {
    for (UIUnit* edge : {&marginBottom, &paddingBottom, &paddingTop, &marginTop}) {
        if (edge->type == UIUnit::RATIO) {
            edge->computed = edge->evaluateRatio();
        }
    }
    if (height.type == UIUnit::RATIO) {
        height.computed = height.evaluateRatio();
        if (boxSizing == 1) {
            height.computed -=
                marginBottom.getValue() + paddingBottom.getValue() + paddingTop.getValue() + marginTop.getValue();
        }
    } else if (height.type == UIUnit::AUTO) {
        height.computed = getContentsHeight();
    }
    autoResizeChildrenHeight();
}

void NodeUI::autoResizeChildrenWidth() {
    eachChildElement([](NodeUI* child, Transform*) { child->autoResizeWidth(); });
}

void NodeUI::autoResizeChildrenHeight() {
    eachChildElement([](NodeUI* child, Transform*) { child->autoResizeHeight(); });
}

float NodeUI::getWidth(bool includePadding, bool includeMargin) {
    // Outer widths are built from the inner width by adding the padding and then the margin pairs.
    float result = getWidth();
    if (includePadding) {
        result += paddingLeft.getValue() + paddingRight.getValue();
    }
    if (includeMargin) {
        result += marginLeft.getValue() + marginRight.getValue();
    }
    return result;
}

float NodeUI::getWidth() {
    return width.getValue();
}

float NodeUI::getHeight(bool includePadding, bool includeMargin) {
    float result = getHeight();
    if (includePadding) {
        result += paddingBottom.getValue() + paddingTop.getValue();
    }
    if (includeMargin) {
        result += marginBottom.getValue() + marginTop.getValue();
    }
    return result;
}

float NodeUI::getHeight() {
    return height.getValue();
}

float NodeUI::getContentsWidth() {
    bool any = false;
    float largest = 0.0f;
    // The first child seeds the maximum, so children whose outer widths are all negative give a
    // negative result. With no children the result is 0; children 40 and 60 wide give 60.
    eachChildElement([&](NodeUI* child, Transform*) {
        const float outer = child->getWidth(true, true);
        if (!any || outer > largest) {
            largest = outer;
            any = true;
        }
    });
    return largest;
}

float NodeUI::getContentsHeight() {
    bool any = false;
    float largest = 0.0f;
    eachChildElement([&](NodeUI* child, Transform*) {
        const float outer = child->getHeight(true, true);
        if (!any || outer > largest) {
            largest = outer;
            any = true;
        }
    });
    return largest;
}

void NodeUI::invalidateLayout() {
    // Width goes first, so a height set from the width sees this pass's width.
    autoResizeWidth();
    autoResizeHeight();
    const float paddedWidth = getWidth(true, false);
    const float paddedHeight = getHeight(true, false);
    // The background covers the content and the padding; the margin stays outside it.
    backgroundTransform->scale(paddedWidth, paddedHeight, 1.0f, false);
    // A background without area shows nothing; hiding it spares a draw per glyph.
    backgroundTransform->setVisible(paddedWidth != 0.0f && paddedHeight != 0.0f);
    positionContents();
}

void NodeUI::positionContents() {
    // Example: a margin of 5 and a padding of 10 put the content origin at (15, 15) within the
    // element.
    boxTransform->translate(marginLeft.getValue(), marginBottom.getValue(), 0.0f, false);
    contentsTransform->translate(paddingLeft.getValue(), paddingBottom.getValue(), 0.0f, false);
}

// The tree of elements.

Transform* NodeUI::addChild(NodeUI* child, bool invalidate) {
    // Each holder would delete the element: it leaves its old place first.
    if (child->nodeUIParent != nullptr) {
        child->nodeUIParent->removeChild(child, invalidate);
    }
    // Held by a plain transform instead: taken out of it.
    while (!child->parents.empty()) {
        // If the holder no longer lists the child, the link is cut from the child's side, so that
        // this loop always shrinks parents.
        Transform* holder = child->parents.back();
        if (holder->removeChild(child) == static_cast<unsigned>(-1)) {
            child->removeParent(holder);
        }
    }
    // References are rebound before the child joins the tree; findParentReferences follows
    // nodeUIParent only.
    child->nodeUIParent = this;
    child->followParent();
    if (invalidate) {
        invalidateTree();
    }
    // Returns the new wrapper, which is what layouts translate.
    return uiElements->addChild(child, true);
}

int NodeUI::removeChild(NodeUI* child, bool invalidate) {
    if (child->parents.empty()) {
        return -1;
    }
    // An element added here has its wrapper as its only parent, so the front is the wrapper.
    Transform* wrapper = child->parents.front();
    const unsigned index = uiElements->removeChild(wrapper);
    // -1 means the wrapper is not one of this element's, and nothing is changed.
    if (index == static_cast<unsigned>(-1)) {
        return -1;
    }
    wrapper->removeChild(child);
    // Only the wrapper is deleted; the child lives on, detached, for the caller.
    delete wrapper;
    if (invalidate) {
        invalidateTree();
    }
    // A ratio given this element outright is a ratio of the parent all the same.
    if (child->width.reference == &width) {
        // With followsParent set, the followParent call below drops the pointer into this element,
        // which the child would otherwise keep after leaving.
        child->width.followsParent = true;
    }
    if (child->height.reference == &height) {
        child->height.followsParent = true;
    }
    child->nodeUIParent = nullptr;
    child->followParent();
    return static_cast<int>(index);
}

void NodeUI::followParent() {
    // Covers the whole subtree, because ratioReference walks up nodeUIParent and a move can change
    // any descendant's reference.
    forEachChildNodeUI([](NodeUI* element) { element->findParentReferences(); }, true);
}

void NodeUI::findParentReferences() {
    for (UIUnit* edge : {&marginLeft, &paddingLeft, &paddingRight, &marginRight}) {
        if (edge->followsParent) {
            edge->reference = ratioReference(true);
        }
    }
    for (UIUnit* edge : {&marginBottom, &paddingBottom, &paddingTop, &marginTop}) {
        if (edge->followsParent) {
            edge->reference = ratioReference(false);
        }
    }
    if (width.followsParent) {
        width.reference = nodeUIParent != nullptr ? &nodeUIParent->width : nullptr;
    }
    if (height.followsParent) {
        height.reference = nodeUIParent != nullptr ? &nodeUIParent->height : nullptr;
    }
}

void NodeUI::forEachChildNodeUI(const std::function<void(NodeUI*)>& fn, bool includeSelf) {
    // Post-order: every descendant is visited before the element itself.
    eachChildElement([&fn](NodeUI* child, Transform*) { child->forEachChildNodeUI(fn, true); });
    if (includeSelf) {
        fn(this);
    }
}

void NodeUI::invalidateTree() {
    forEachChildNodeUI(markForRedraw, true);
}

// Picking.

void NodeUI::setMouseEnabled(bool enabled) {
    // Repeated calls with the same value change nothing.
    if (enabled == mouseEnabled) {
        return;
    }
    if (enabled) {
        // Laid out first, so that the collider matches the current size.
        invalidateLayout();
        updateCollider();
    } else {
        deleteRigidBody();
        delete shape;
        shape = nullptr;
    }
    mouseEnabled = enabled;
}

void NodeUI::updateCollider() {
    // Unit-square corners in the background plane's space, mapped to the world below.
    static const glm::vec4 corners[6] = {{0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f},
                                         {1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f},
                                         {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    const glm::mat4& toWorld = background->childTransform->getWorldMatrix();
    if (colliderMesh == nullptr) {
        colliderMesh = new TriMesh(true);
        colliderMesh->name = "NodeUI collider mesh";
        colliderMesh->incrementReferenceCount();
        for (const glm::vec4& corner : corners) {
            const glm::vec4 p = toWorld * corner;
            colliderMesh->pushVertex(Vertex(p.x, p.y, p.z, 1.0f, 1.0f, 1.0f, 1.0f));
        }
    } else {
        for (unsigned i = 0; i < 6; ++i) {
            const glm::vec4 p = toWorld * corners[i];
            // at() needs the six vertices that were pushed when the mesh was created.
            Vertex& vertex = colliderMesh->vertices.at(i);
            vertex.x = p.x;
            vertex.y = p.y;
            vertex.z = p.z;
        }
        colliderMesh->dirty = true;
    }

    btCollisionShape* previous = shape;
    // Replaces shape with a new hull; the old one is kept in previous until the body lets go of
    // it.
    setConvexHullFromMesh(colliderMesh);
    if (body != nullptr) {
        // Out of the world while its shape changes, so the broad phase never
        // holds a proxy sized for a deleted shape.
        if (world != nullptr) {
            world->world->removeRigidBody(body);
        }
        body->setCollisionShape(shape);
        collisionGroup = pickingGroup;
        collisionMask = pickingMask;
        if (world != nullptr) {
            world->world->addRigidBody(body, collisionGroup, collisionMask);
        }
    } else if (world != nullptr) {
        // Mass 0 makes a static body.
        createRigidBody(0.0f, pickingGroup, pickingMask);
    }
    // Deleted only after the body uses the new shape.
    delete previous;
}

void NodeUI::moveBody(float x, float y, float z, bool relative) {
    // Moves the wrapper, the same transform layouts place, and does nothing while the element is
    // detached.
    if (!parents.empty()) {
        parents.front()->translate(x, y, z, relative);
    }
}

// Updating.

void NodeUI::update(Step* step) {
    // A disabled element handles no events, layout, mouse or children.
    if (!updateEnabled) {
        return;
    }
    eventManager->update(step);
    if (layoutDirty) {
        invalidateLayout();
        layoutDirty = false;
    }
    if (mouseEnabled) {
        // The collider is rebuilt on each update, so picking follows moves and resizes.
        updateCollider();
        if (mouseOverThisStep) {
            // mouseOverThisStep is cleared here after use, so it has to be set again for each step
            // in which the mouse is over the element.
            if (std::fabs(mouse->scrollDelta) > epsilon) {
                auto* wheel = new orva::Event("mousewheel");
                wheel->manager = eventManager;
                wheel->setNodeData("target", this);
                wheel->setFloatData("delta", static_cast<float>(mouse->scrollDelta));
                eventManager->queue.push_back(wheel);
            }
            if (!isHovered) {
                onMouseIn();
            }
            // Both in one step: the release ends an earlier press (a tap's
            // release comes a step after its press), so it goes first.
            if (mouse->leftJustReleased()) {
                onMouseUp();
            }
            if (mouse->leftJustPressed()) {
                onMouseDown();
            }
            mouseOverThisStep = false;
        } else {
            if (isHovered) {
                onMouseOut();
            }
            // A press that ends off the element is no click.
            if (isDown && mouse->leftJustReleased()) {
                isDown = false;
            }
        }
        // Physics body updates happen only for elements with picking.
        NodeBulletBody::update(step);
    }
    childTransform->update(step);
    if (renderMode == RENDER_TEXTURE) {
        if (texturePlane != nullptr) {
            texturePlane->update(step);
        }
        // A dirty visible child marks this element dirty, and the layout is redone before the
        // image is drawn.
        checkTextureDirty();
        if (textureDirty) {
            invalidateLayout();
        }
    }
}

bool NodeUI::checkTextureDirty() {
    // Own flags answer at once; a hidden element is not dirty through its children. Otherwise the
    // scan stops at the first dirty child, and this element takes the flag.
    if (layoutDirty || textureDirty) {
        return true;
    }
    if (!visible) {
        return false;
    }
    bool found = false;
    for (std::size_t i = 0; i < uiElements->children.size() && !found; ++i) {
        Transform* wrapper = uiElements->children[i]->asTransform;
        if (wrapper == nullptr || wrapper->children.empty()) {
            continue;
        }
        NodeUI* child = wrapper->children.front()->asNodeUI;
        found = child != nullptr && child->checkTextureDirty();
    }
    if (found) {
        textureDirty = true;
    }
    return found;
}

// Drawing.

void NodeUI::setBackgroundColor(float r, float g, float b, float a) {
    // Stored as offsets from 1, so white gives 0 on each channel and the Layout's black gives -1.
    bgTint = glm::vec3(r - 1.0f, g - 1.0f, b - 1.0f);
    bgAlpha = a;
    textureDirty = true;
}

void NodeUI::setRenderModeTexture() {
    renderMode = RENDER_TEXTURE;
    textureDirty = true;
}

void NodeUI::setVisible(bool isVisible) {
    // Showing or hiding an element marks its image for a redraw, which also makes up for render
    // clearing the flag while hidden.
    if (isVisible != visible) {
        textureDirty = true;
        NodeRenderable::setVisible(isVisible);
    }
}

void NodeUI::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    if (!visible) {
        textureDirty = false;
        return;
    }
    if (renderMode == RENDER_TEXTURE) {
        renderThroughTexture(matrixStack, renderOptions);
    } else {
        renderDirect(matrixStack, renderOptions);
    }
}

void NodeUI::renderDirect(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    // The components are shared: every element sets its own colour just before it draws.
    bgShaderTint->red = bgTint.r;
    bgShaderTint->green = bgTint.g;
    bgShaderTint->blue = bgTint.b;
    bgShaderTint->isDirty = true;
    bgShaderAlpha->alpha = bgAlpha;
    bgShaderAlpha->isDirty = true;
    if (visible) {
        // A fully transparent background changes no pixel; on a software
        // renderer a window-sized one still costs a whole blended pass.
        const bool backgroundShown = background->visible;
        if (backgroundShown && backgroundLeavesNoTrace()) {
            background->visible = false;
        }
        Entity::render(matrixStack, renderOptions);
        // Restored, so that the skip lasts for this draw only.
        background->visible = backgroundShown;
    }
    textureDirty = false;
}

bool NodeUI::backgroundLeavesNoTrace() const {
    // With depth testing on, the quad could still change the depth buffer, so it is drawn.
    if (bgAlpha != 0.0f || glIsEnabled(GL_BLEND) != GL_TRUE || glIsEnabled(GL_DEPTH_TEST) == GL_TRUE) {
        return false;
    }
    GLint factors[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_BLEND_SRC_RGB, &factors[0]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &factors[1]);
    glGetIntegerv(GL_BLEND_DST_RGB, &factors[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &factors[3]);
    GLint equations[2] = {0, 0};
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equations[0]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equations[1]);
    // With these factors a source alpha of 0 gives 0 * source + 1 * destination, which leaves each
    // pixel unchanged.
    return factors[0] == GL_SRC_ALPHA && factors[1] == GL_SRC_ALPHA && factors[2] == GL_ONE_MINUS_SRC_ALPHA &&
           factors[3] == GL_ONE_MINUS_SRC_ALPHA && equations[0] == GL_FUNC_ADD && equations[1] == GL_FUNC_ADD;
}

void NodeUI::renderThroughTexture(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    setUpTextureRendering();
    if (renderMode == RENDER_TEXTURE && textureDirty && visible) {
        // The image is redrawn only when something has changed; otherwise the cached image is
        // drawn as it is.
        renderToTexture(renderOptions);
    }
    // The image already holds the element's colours.
    bgShaderTint->red = 0.0f;
    bgShaderTint->green = 0.0f;
    bgShaderTint->blue = 0.0f;
    bgShaderTint->isDirty = true;
    bgShaderAlpha->alpha = 1.0f;
    bgShaderAlpha->isDirty = true;
    // The plane uses the shared shader, so the neutral tint and full alpha set above apply to it.
    texturePlane->render(matrixStack, renderOptions);
    textureDirty = false;
}

MeshEntity* NodeUI::setUpTextureRendering() {
    if (texturePlane == nullptr) {
        texturePlane = new MeshEntity(MeshFactory::getPlaneMesh(0.5f, 0.5f, true), background->shader, true);
        // Nearest filtering draws the image pixel for pixel, without blurring.
        texturePlane->mesh->scaleModeMin = GL_NEAREST;
        texturePlane->mesh->scaleModeMag = GL_NEAREST;
    }
    return texturePlane;
}

Texture* NodeUI::renderToTexture(RenderOptions* renderOptions) {
    const float w = getWidth(true, true);
    const float h = getHeight(true, true);
    // Below one pixel in either direction the image is left as it was, which may be null.
    if (w < 1.0f || h < 1.0f) {
        return renderedTexture;
    }
    setUpTextureRendering();
    if (textureCam == nullptr) {
        textureCam = new OrthographicCamera(0.0f, w, 0.0f, h, -1.0f, 1.0f);
        textureCam->name = "NodeUI texture cam";
    }
    if (frameBuffer == nullptr) {
        frameBuffer = new StandardFrameBuffer(false);
        frameBuffer->name = "NodeUI texture framebuffer";
    }
    // The projection always spans the current size, fractions included.
    textureCam->left = 0.0f;
    textureCam->right = w;
    textureCam->bottom = 0.0f;
    textureCam->top = h;

    const int savedX = renderOptions->viewPortX;
    const int savedY = renderOptions->viewPortY;
    const int savedWidth = renderOptions->viewPortWidth;
    const int savedHeight = renderOptions->viewPortHeight;
    // Truncated: a width of 120.7 gets a 120-pixel buffer and viewport, while the projection spans
    // the full 120.7.
    const auto pixelWidth = static_cast<unsigned>(w);
    const auto pixelHeight = static_cast<unsigned>(h);
    renderOptions->viewPortX = 0;
    renderOptions->viewPortY = 0;
    renderOptions->viewPortWidth = static_cast<int>(pixelWidth);
    renderOptions->viewPortHeight = static_cast<int>(pixelHeight);
    glViewport(0, 0, static_cast<GLsizei>(pixelWidth), static_cast<GLsizei>(pixelHeight));

    // Flipped vertically: frame-buffer rows start at the bottom, the plane's texture coordinates at the top.
    texturePlane->childTransform->translate(w * 0.5f, h * 0.5f, 0.0f, false);
    texturePlane->childTransform->scale(w, -h, 1.0f, false);

    if (pixelWidth != frameBuffer->width || pixelHeight != frameBuffer->height) {
        frameBuffer->width = pixelWidth;
        frameBuffer->height = pixelHeight;
        // Reloaded at the new size.
        frameBuffer->unload();
        frameBuffer->load();
        if (renderedTexture != nullptr) {
            // The plane's mesh holds the only reference: the old image goes now.
            texturePlane->mesh->removeTextureAt(0);
            renderedTexture = nullptr;
        }
    }

    frameBuffer->bindFrameBuffer();
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    // Turned off so that the element's layers draw in tree order; the earlier state is restored
    // afterwards.
    glDisable(GL_DEPTH_TEST);

    RenderOptions textureOptions;
    textureOptions.viewPortWidth = static_cast<int>(pixelWidth);
    textureOptions.viewPortHeight = static_cast<int>(pixelHeight);
    MatrixStack textureStack;
    textureStack.setProjectionMatrix(textureCam->getProjectionMatrix(glm::vec2(w, h)));
    textureStack.setViewMatrix(textureCam->getViewMatrix());
    GLfloat savedClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, savedClear);
    const glm::vec4& clear = renderOptions->clearColour;
    // Filled with the scene's clear colour at zero alpha; the previous clear value is put back so
    // that later clears in the main pass are unaffected.
    glClearColor(clear.r, clear.g, clear.b, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glClearColor(savedClear[0], savedClear[1], savedClear[2], savedClear[3]);
    // Drawn with its own stack and options, so the caller's matrices and viewport are left alone.
    renderDirect(&textureStack, &textureOptions);

    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    }
    FrameBufferInterface::popFramebuffer();

    // Refreshes the existing image, or wraps the buffer in a new one that the plane's mesh then
    // holds.
    if (renderedTexture != nullptr) {
        renderedTexture->refresh();
    } else {
        renderedTexture = new FBOTexture(frameBuffer);
        renderedTexture->load();
        texturePlane->mesh->pushTexture(renderedTexture);
    }

    renderOptions->viewPortX = savedX;
    renderOptions->viewPortY = savedY;
    renderOptions->viewPortWidth = savedWidth;
    renderOptions->viewPortHeight = savedHeight;
    // Restores the caller's viewport.
    glViewport(savedX, savedY, savedWidth, savedHeight);
    return renderedTexture;
}

void NodeUI::deleteTextureObjects() {
    delete textureCam;
    textureCam = nullptr;
    delete frameBuffer;
    frameBuffer = nullptr;
    // The image goes with the plane's mesh.
    delete texturePlane;
    texturePlane = nullptr;
    // Nulled without deleting it, since it went with the plane; the next renderToTexture builds
    // everything again.
    renderedTexture = nullptr;
}

// Loading.

void NodeUI::load() {
    if (!loaded) {
        // The shared shader is loaded through whichever element loads.
        bgShader->load();
    }
    Entity::load();
}

void NodeUI::unload() {
    if (loaded) {
        bgShader->unload();
        deleteTextureObjects();
        // After the texture objects are dropped, the flag makes the image be drawn again once the
        // element is loaded.
        textureDirty = true;
    }
    Entity::unload();
}
