/*
 * Passes each scene-graph call of an entity on to the Transform its constructor makes, with update
 * gated by updateEnabled and render by visible. Loading, unloading and parenting reach both the
 * entity's own bases and that transform.
 */
#include "core/Entity.h"

#include "core/Transform.h"

Entity::Entity() : childTransform(new Transform()) {}

Entity::~Entity() {
    // When ownsTransform is cleared, the transform is left for whoever holds it to delete.
    if (ownsTransform) {
        delete childTransform;
    }
}

void Entity::update(Step* step) {
    if (updateEnabled) {
        childTransform->update(step);
    }
}

void Entity::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    if (visible) {
        childTransform->render(matrixStack, renderOptions);
    }
}

void Entity::load() {
    childTransform->load();
    NodeLoadable::load();
}

void Entity::unload() {
    childTransform->unload();
    NodeLoadable::unload();
}

void Entity::addParent(Transform* t) {
    NodeChild::addParent(t);
    childTransform->addParent(t);
}

void Entity::removeParent(Transform* t) {
    NodeChild::removeParent(t);
    childTransform->removeParent(t);
}

void Entity::markWorldMatrixDirty() {
    worldMatrixDirty = true;
    childTransform->markWorldMatrixDirty();
}

void Entity::printHierarchy(unsigned depth, bool last, std::vector<unsigned>& openLevels) {
    // The entity's line is never marked last, so its transform follows it at the same depth and
    // takes the caller's last flag.
    NodeChild::printHierarchy(depth, false, openLevels);
    childTransform->printHierarchy(depth, last, openLevels);
}
