#pragma once

#include "core/Node.h"

#include <glm/vec3.hpp>
#include <vector>

class Transform;

// Can hang under Transform parents.
class NodeChild : public virtual Node {
public:
    std::vector<Transform*> parents;
    bool worldMatrixDirty = true;
    glm::vec3 worldPosition{0.0f, 0.0f, 0.0f};

    NodeChild();
    // A copy is not in anyone's children list, so it starts without parents;
    // assignment likewise leaves the node's own place in the tree alone.
    NodeChild(const NodeChild& other);
    NodeChild& operator=(const NodeChild& other);

    // True when t is reached through any parent, not only the first.
    virtual bool hasAncestor(Transform* t);
    virtual void addParent(Transform* t);
    // Removes the last entry equal to t; losing a parent moves the node, so the
    // world matrix is marked dirty.
    virtual void removeParent(Transform* t);
    virtual Transform* firstParent();
    virtual void markWorldMatrixDirty();
    // World position of the origin of the parent at parentIndex.
    virtual glm::vec3 getWorldPos(unsigned parentIndex = 0);
    virtual void printHierarchy(unsigned depth, bool last, std::vector<unsigned>& openLevels);
    virtual unsigned calculateDepth(unsigned parentIndex = 0);
};
