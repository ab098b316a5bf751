#pragma once

#include "GLContext.h"

#include <array>
#include <vector>

class ComponentShaderBase;

using Rgb = std::array<int, 3>;

constexpr Rgb red{255, 0, 0};
constexpr Rgb green{0, 255, 0};
constexpr Rgb blue{0, 0, 255};
constexpr Rgb white{255, 255, 255};
constexpr Rgb black{0, 0, 0};

// A GL context ready to draw textured meshes, whose shaders handed to keep()
// are held by the test and released once it ends.
class DrawingFixture : public GLContextTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Takes one reference to the shader until TearDown; returns it.
    ComponentShaderBase* keep(ComponentShaderBase* shader);

    // Each colour channel of the pixel ((0, 0) is the bottom left) within tolerance of colour.
    void expectPixel(int x, int y, const Rgb& colour, int tolerance = 0) const;

private:
    std::vector<ComponentShaderBase*> kept;
};

// Vertex colours times the mesh's textures: a compiled, unloaded shader with no
// reference taken yet.
ComponentShaderBase* texturedShader();
