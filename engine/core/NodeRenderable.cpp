/*
 * Registers the Renderable facet, again in copies so the pointer is the copy's own, and holds the
 * visible flag.
 */
#include "core/NodeRenderable.h"

NodeRenderable::NodeRenderable() {
    nodeType |= NodeType::Renderable;
    asNodeRenderable = this;
}

NodeRenderable::NodeRenderable(const NodeRenderable& other) : Node(other), visible(other.visible) {
    nodeType |= NodeType::Renderable;
    asNodeRenderable = this;
}

void NodeRenderable::setVisible(bool isVisible) {
    visible = isVisible;
}
