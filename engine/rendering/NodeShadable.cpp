/*
 * Tags a node as shadable, keeps one shader reference until destruction, and chooses each pass's
 * shader.
 */
#include "rendering/NodeShadable.h"

#include "rendering/RenderOptions.h"
#include "rendering/Shader.h"

NodeShadable::NodeShadable() {
    nodeType |= NodeType::Shadable;
    asNodeShadable = this;
}

// shader is left out here, so its null default applies rather than the other's pointer.
NodeShadable::NodeShadable(const NodeShadable& other) : Node(other) {
    nodeType |= NodeType::Shadable;
    asNodeShadable = this;
}

NodeShadable::~NodeShadable() {
    if (shader != nullptr) {
        shader->decrementAndDelete();
        shader = nullptr;
    }
}

Shader* NodeShadable::applyShader(RenderOptions* renderOptions) {
    renderOptions->shader = renderOptions->overrideShader != nullptr ? renderOptions->overrideShader : shader;
    return renderOptions->shader;
}
