/*
 * Sets the Updatable bit and facet pointer, in copies too, so each copy's pointer names itself.
 */
#include "core/NodeUpdatable.h"

NodeUpdatable::NodeUpdatable() {
    nodeType |= NodeType::Updatable;
    asNodeUpdatable = this;
}

NodeUpdatable::NodeUpdatable(const NodeUpdatable& other) : Node(other) {
    nodeType |= NodeType::Updatable;
    asNodeUpdatable = this;
}
