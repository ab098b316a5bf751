#pragma once

#include "shaders/ShaderComponentMVP.h"

#include <GL/glew.h>

// The moving sea: the vertex stage lifts each vertex by a wave of sines and
// noise over time on a 32 x 32 grid of texture coordinates, and the fragment
// stage turns the wave into banded transparency that thins out in rings away
// from the mesh's centre. The noise comes from "assets/noise.glsl".
class ShaderComponentWater : public ShaderComponentMVP {
public:
    GLint timeLocation = -1;

    explicit ShaderComponentWater(ComponentShaderBase* shader);

    void load() override;
    void unload() override;
    std::string vertexDeclarationsText() override;
    std::string fragmentDeclarationsText() override;
    std::string vertexBodyText() override;
    std::string fragmentBodyText() override;
    std::string outColorText() override;
    // The matrices, then the time of the current step in seconds.
    void configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions,
                           NodeRenderable* renderable) override;
};
