/*
 * Declares the component that supplies the model, view, projection and combined MVP matrices to a
 * component shader, through the same load, text and uniform hooks as the other components. Each
 * location starts at -1, which OpenGL treats as no location.
 */
#pragma once

#include "shaders/ShaderComponent.h"

#include <GL/glew.h>

// The model, view, projection and combined matrices; places each vertex with the
// combined one.
class ShaderComponentMVP : public ShaderComponent {
public:
    GLint modelMatLocation = -1;
    GLint viewMatLocation = -1;
    GLint projectionMatLocation = -1;
    GLint mvpLocation = -1;

    explicit ShaderComponentMVP(ComponentShaderBase* shader);

    void load() override;
    void unload() override;
    std::string vertexDeclarationsText() override;
    std::string fragmentDeclarationsText() override;
    std::string vertexBodyText() override;
    std::string fragmentBodyText() override;
    std::string outColorText() override;
    void configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions,
                           NodeRenderable* renderable) override;
};
