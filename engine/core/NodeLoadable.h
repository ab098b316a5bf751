#pragma once

#include "core/Node.h"

// Owns resources that are created in load and released in unload.
class NodeLoadable : public virtual Node {
public:
    bool loaded = false;

    NodeLoadable();
    NodeLoadable(const NodeLoadable& other);
    NodeLoadable& operator=(const NodeLoadable& other) = default;

    virtual void load();
    virtual void unload();
};
