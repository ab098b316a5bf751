#pragma once

#include "GLContext.h"

#include <vector>

class ComponentShaderBase;

// A GL context ready to draw textured meshes, whose shaders handed to keep()
// are held by the test and released once it ends.
class DrawingFixture : public GLContextTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Takes one reference to the shader until TearDown; returns it.
    ComponentShaderBase* keep(ComponentShaderBase* shader);

private:
    std::vector<ComponentShaderBase*> kept;
};

// Vertex colours times the mesh's textures: a compiled, unloaded shader with no
// reference taken yet.
ComponentShaderBase* texturedShader();
