#pragma once

#include "shaders/ShaderComponent.h"

#include <GL/glew.h>

// Scales the output alpha. Users change alpha and then set isDirty.
class ShaderComponentAlpha : public ShaderComponent {
public:
    float alpha;
    GLint alphaLocation = -1;

    ShaderComponentAlpha(ComponentShaderBase* shader, float alpha);

    void load() override;
    std::string vertexDeclarationsText() override;
    std::string fragmentDeclarationsText() override;
    std::string vertexBodyText() override;
    std::string fragmentBodyText() override;
    std::string outColorText() override;
    // Sends alpha when the program does not hold its value yet.
    void configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions,
                           NodeRenderable* renderable) override;

private:
    float sentAlpha = unsentFloat;
};
