#pragma once

#include "core/Node.h"

class RenderOptions;
class Shader;

// Carries the shader its subtree is drawn with; holds one reference on it.
class NodeShadable : public virtual Node {
public:
    Shader* shader = nullptr;

    NodeShadable();
    // The reference belongs to this holder alone: a copy starts without a shader.
    NodeShadable(const NodeShadable& other);
    NodeShadable& operator=(const NodeShadable&) = delete;
    ~NodeShadable() override;

    // Puts the pass's override shader, or else this node's, into the options and returns it.
    virtual Shader* applyShader(RenderOptions* renderOptions);
};
