/*
 * Declares the mix-in whose update receives a Step; constructing it sets the Updatable facet.
 */
#pragma once

#include "core/Node.h"

class Step;

// Is stepped once per frame.
class NodeUpdatable : public virtual Node {
public:
    NodeUpdatable();
    NodeUpdatable(const NodeUpdatable& other);
    NodeUpdatable& operator=(const NodeUpdatable& other) = default;

    virtual void update(Step* step) = 0;
};
