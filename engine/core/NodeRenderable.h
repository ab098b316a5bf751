#pragma once

#include "core/Node.h"

class MatrixStack;
class RenderOptions;

// Can be drawn; renderers skip it while it is not visible.
class NodeRenderable : public virtual Node {
public:
    bool visible = true;

    NodeRenderable();
    NodeRenderable(const NodeRenderable& other);
    NodeRenderable& operator=(const NodeRenderable& other) = default;

    virtual void setVisible(bool isVisible);
    virtual void render(MatrixStack* matrixStack, RenderOptions* renderOptions) = 0;
};
