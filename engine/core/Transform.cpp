/*
 * Scene-graph node that owns its children, caches its local matrices part by part, and renders,
 * updates and loads its subtree. Each setter stores its vector or quaternion, marks the matching
 * caches dirty and pushes a world-dirty flag down the subtree. The getters rebuild only dirty
 * caches, and getWorldMatrix composes the parent's world matrix with the local model matrix. The
 * child-list functions mark the render walk's renderables list stale so it is rebuilt before use.
 */
#include "core/Transform.h"

#include "core/Log.h"
#include "core/NodeResource.h"
#include "core/MatrixStack.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

Transform::Transform() {
    asTransform = this;
}

Transform::~Transform() {
    // Resources are shared: release them; everything else is ours to delete.
    while (!children.empty()) {
        // Popped before release so the list never holds a freed child while the loop goes on.
        NodeChild* child = children.back();
        children.pop_back();
        if (child->asNodeResource != nullptr) {
            // Another holder may keep it: it must not keep a parent that is going away.
            child->removeParent(this);
            child->asNodeResource->decrementAndDelete();
        } else {
            delete child;
        }
    }
}

Transform* Transform::addChild(NodeChild* child, bool underNewTransform) {
    // Appends by passing the current size as the index.
    return placeChild(child, static_cast<int>(children.size()), underNewTransform);
}

Transform* Transform::insertChildAt(NodeChild* child, int index, bool underNewTransform) {
    // E.g. with 4 children, -1 becomes 3, placing the child before the last; -6 becomes -2, which
    // is clamped to 0 later.
    if (index < 0) {
        index += static_cast<int>(children.size());
    }
    return placeChild(child, index, underNewTransform);
}

Transform* Transform::placeChild(NodeChild* child, int index, bool underNewTransform) {
    // A transform is counted among its own ancestors: adding it to itself is a cycle too.
    if (child->asTransform == this || hasAncestor(child->asTransform)) {
        Log::error("Cannot parent a node to one of it's ancestors");
    }
    if (underNewTransform) {
        // The wrapper, not the child, is listed here and returned; the child's only parent is the
        // wrapper, so moving the wrapper moves it.
        auto* wrapper = new Transform();
        wrapper->addChild(child, false);
        insertAtClamped(wrapper, index);
        wrapper->addParent(this);
        return wrapper;
    }
    // Removing first keeps a child listed once, so re-adding moves it; the index counts the list
    // before removal, so [A,B,C] with A placed at 1 gives [B,A,C].
    removeChild(child);
    insertAtClamped(child, index);
    child->addParent(this);
    return nullptr;
}

void Transform::insertAtClamped(NodeChild* child, int index) {
    // A position outside the list would corrupt it: clamp to its ends instead.
    const int position = std::clamp(index, 0, static_cast<int>(children.size()));
    children.insert(children.begin() + position, child);
    renderablesStale = true;
}

void Transform::removeChildAtIndex(unsigned index) {
    // at() throws for a bad index before the list changes.
    NodeChild* child = children.at(index);
    children.erase(children.begin() + index);
    renderablesStale = true;
    child->removeParent(this);
}

unsigned Transform::removeChild(NodeChild* child) {
    // Searches from the back, so with duplicates the last one goes; std::next(found).base() is the
    // forward iterator at that same element.
    auto found = std::find(children.rbegin(), children.rend(), child);
    if (found == children.rend()) {
        return static_cast<unsigned>(-1);
    }
    auto position = std::next(found).base();
    auto index = static_cast<unsigned>(position - children.begin());
    children.erase(position);
    renderablesStale = true;
    child->removeParent(this);
    return index;
}

bool Transform::hasChild(NodeChild* node) {
    return node != nullptr && std::find(children.begin(), children.end(), node) != children.end();
}

bool Transform::hasDescendant(NodeChild* node) {
    if (node == nullptr) {
        return false;
    }
    for (NodeChild* child : children) {
        // Searches only into children with a transform facet, depth first.
        if (child == node || (child->asTransform != nullptr && child->asTransform->hasDescendant(node))) {
            return true;
        }
    }
    return false;
}

void Transform::buildDebugIds(const std::string&) {}

void Transform::buildLabelledDebugIds(const std::string&) {}

void Transform::translate(float x, float y, float z, bool relative) {
    translate(glm::vec3(x, y, z), relative);
}

void Transform::translate(const glm::vec3& v, bool relative) {
    // Only the translation and model caches go dirty; scale and orientation caches stay valid.
    translationVector = relative ? translationVector + v : v;
    translationCache.dirty = true;
    modelCache.dirty = true;
    isIdentity = false;
    markWorldMatrixDirty();
}

void Transform::scale(float x, float y, float z, bool relative) {
    scale(glm::vec3(x, y, z), relative);
}

void Transform::scale(const glm::vec3& v, bool relative) {
    // Relative scaling multiplies componentwise: (2,1,1) scaled by (3,1,1) gives (6,1,1).
    scaleVector = relative ? scaleVector * v : v;
    scaleCache.dirty = true;
    orientationScaleCache.dirty = true;
    modelCache.dirty = true;
    isIdentity = false;
    markWorldMatrixDirty();
}

void Transform::rotate(const glm::quat& q) {
    // q is composed on the right, so it turns the node about its own current axes.
    setOrientation(orientation * q);
}

void Transform::rotate(float angleDegrees, float x, float y, float z) {
    // Degrees to radians, halved because a rotation quaternion holds the cosine and sine of half
    // the angle: 180° gives w = cos 90° ≈ 0.
    const float half = angleDegrees * 0.017453292f * 0.5f;
    const float s = std::sin(half);
    // The axis is deliberately used as given, without normalising.
    rotate(glm::quat(std::cos(half), x * s, y * s, z * s));
}

void Transform::setOrientation(const glm::quat& q) {
    orientation = q;
    orientationCache.dirty = true;
    orientationScaleCache.dirty = true;
    modelCache.dirty = true;
    isIdentity = false;
    markWorldMatrixDirty();
}

void Transform::reset() {
    translationVector = glm::vec3(0.0f);
    scaleVector = glm::vec3(1.0f);
    orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    for (CachedMatrix* cache : {&translationCache, &scaleCache, &orientationCache, &orientationScaleCache, &modelCache}) {
        cache->dirty = true;
    }
    // Lets render skip the push and pop again until the next change.
    isIdentity = true;
    markWorldMatrixDirty();
}

const glm::mat4& Transform::getTranslationMatrix() {
    if (translationCache.dirty) {
        translationCache.matrix = glm::translate(glm::mat4(1.0f), translationVector);
        translationCache.dirty = false;
    }
    return translationCache.matrix;
}

const glm::mat4& Transform::getOrientationScaleMatrix() {
    // Rebuilds only the part that changed; orientation × scale means a vertex is scaled before it
    // is turned.
    if (orientationScaleCache.dirty) {
        if (scaleCache.dirty) {
            scaleCache.matrix = glm::scale(glm::mat4(1.0f), scaleVector);
            scaleCache.dirty = false;
        }
        if (orientationCache.dirty) {
            orientationCache.matrix = glm::mat4_cast(orientation);
            orientationCache.dirty = false;
        }
        orientationScaleCache.matrix = orientationCache.matrix * scaleCache.matrix;
        orientationScaleCache.dirty = false;
    }
    return orientationScaleCache.matrix;
}

const glm::mat4& Transform::getModelMatrix() {
    if (modelCache.dirty) {
        // Translation last in the product: a vertex is scaled, turned, then moved.
        modelCache.matrix = getTranslationMatrix() * getOrientationScaleMatrix();
        modelCache.dirty = false;
    }
    return modelCache.matrix;
}

const glm::mat4& Transform::getWorldMatrix() {
    if (parents.empty()) {
        // A root's world matrix is its model matrix, always current. Clearing the
        // flag lets the next move mark the descendants' caches again.
        worldMatrixDirty = false;
        return getModelMatrix();
    }
    if (worldMatrixDirty) {
        // Uses only the first parent; the product is kept until a change here or above sets the
        // flag again.
        worldMatrix = parents.front()->getWorldMatrix() * getModelMatrix();
        worldMatrixDirty = false;
    }
    return worldMatrix;
}

void Transform::addParent(Transform* t) {
    // Logs but still appends; only parents.front() feeds the world matrix.
    if (!parents.empty()) {
        Log::error("Transform should never have more than one parent");
    }
    parents.push_back(t);
    markWorldMatrixDirty();
}

void Transform::markWorldMatrixDirty() {
    // Below a dirty transform everything is dirty already.
    if (worldMatrixDirty) {
        return;
    }
    worldMatrixDirty = true;
    for (NodeChild* child : children) {
        child->markWorldMatrixDirty();
    }
}

// This depth stays in openLevels while the children print, only when this node is not the last
// sibling, and is removed afterwards.
void Transform::printHierarchy(unsigned depth, bool last, std::vector<unsigned>& openLevels) {
    NodeChild::printHierarchy(depth, last, openLevels);
    if (!last) {
        openLevels.push_back(depth);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        children[i]->printHierarchy(depth + 1, i + 1 == children.size(), openLevels);
    }
    if (!last) {
        openLevels.pop_back();
    }
}

void Transform::load() {
    // Children load before this node's own NodeLoadable::load; unload keeps the same order.
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i]->asNodeLoadable != nullptr) {
            children[i]->asNodeLoadable->load();
        }
    }
    NodeLoadable::load();
}

void Transform::unload() {
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i]->asNodeLoadable != nullptr) {
            children[i]->asNodeLoadable->unload();
        }
    }
    NodeLoadable::unload();
}

void Transform::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    if (!visible) {
        return;
    }
    // A transform that was never moved leaves the model matrix as it is, so its
    // children see the same stack without a push and a pop.
    const bool moved = !isIdentity;
    if (moved) {
        matrixStack->pushMatrix();
        matrixStack->applyMatrix(getModelMatrix());
    }
    // The count is re-read, and the list refreshed: a child may change the
    // list while it renders.
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (renderablesStale) {
            refreshRenderables();
        }
        // Once refreshed, renderables[i] is children[i]'s facet; null means that child does not
        // draw.
        if (NodeRenderable* renderable = renderables[i]) {
            renderable->render(matrixStack, renderOptions);
        }
    }
    if (orva::drawTransformIndicators) {
        // Made when first drawn, so that a game without indicators never builds them.
        if (indicatorPending) {
            createIndicator();
        }
        if (indicatorShader != nullptr && indicatorMesh != nullptr) {
            drawIndicator(matrixStack, renderOptions);
        }
    }
    if (moved) {
        matrixStack->popMatrix();
    }
}

void Transform::refreshRenderables() {
    renderables.resize(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        renderables[i] = children[i]->asNodeRenderable;
    }
    renderablesStale = false;
}

void Transform::update(Step* step) {
    // The count is re-read so children appended during the pass are updated in it.
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i]->asNodeUpdatable != nullptr) {
            children[i]->asNodeUpdatable->update(step);
        }
    }
}
