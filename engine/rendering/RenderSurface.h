#pragma once

#include "rendering/NodeShadable.h"
#include "rendering/MeshInterface.h"

// A full-screen quad that draws one texture through a post-processing shader.
// Its positions are already clip space, so the shader applies no matrix; its
// texture row 0 is the bottom, as in pictures GL renders.
class RenderSurface : public MeshInterface, public NodeShadable {
public:
    // Holds one reference on the shader.
    explicit RenderSurface(Shader* shader);

    void load() override;
    void unload() override;

    using MeshInterface::render;
    // Draws the texture over the whole viewport through texture unit 0, without
    // blending or depth test; leaves blending enabled and the depth test as it was.
    void render(GLuint textureId);
};
