/*
 * Registers the Loadable facet, in copies too, and tracks loaded state; the base load and unload
 * only flip the flag.
 */
#include "core/NodeLoadable.h"

NodeLoadable::NodeLoadable() {
    nodeType |= NodeType::Loadable;
    asNodeLoadable = this;
}

NodeLoadable::NodeLoadable(const NodeLoadable& other) : Node(other), loaded(other.loaded) {
    nodeType |= NodeType::Loadable;
    asNodeLoadable = this;
}

void NodeLoadable::load() {
    loaded = true;
}

void NodeLoadable::unload() {
    loaded = false;
}
