#pragma once

#include "core/NodeChild.h"
#include "core/NodeLoadable.h"
#include "core/NodeRenderable.h"
#include "core/NodeUpdatable.h"

class Transform;

// Common base of scene objects: everything belonging to the entity hangs under
// its own childTransform, to which updates, renders, loads and parenting pass on.
class Entity : public virtual NodeUpdatable,
               public virtual NodeRenderable,
               public virtual NodeLoadable,
               public virtual NodeChild {
public:
    bool updateEnabled = true;
    Transform* childTransform;
    bool ownsTransform = true;

    Entity();
    // The entity owns its transform; a copy would delete it twice.
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    ~Entity() override;

    void update(Step* step) override;
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    void load() override;
    void unload() override;

    void addParent(Transform* t) override;
    void removeParent(Transform* t) override;
    void markWorldMatrixDirty() override;
    void printHierarchy(unsigned depth, bool last, std::vector<unsigned>& openLevels) override;
};
