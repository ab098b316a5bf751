#pragma once

#include "shaders/ShaderComponent.h"

#include <GL/glew.h>

// Adds a colour to the output. Users change red, green, blue and then set isDirty.
class ShaderComponentTint : public ShaderComponent {
public:
    float red;
    float green;
    float blue;
    GLint tintRedLocation = -1;
    GLint tintGreenLocation = -1;
    GLint tintBlueLocation = -1;

    ShaderComponentTint(ComponentShaderBase* shader, float red, float green, float blue);

    void load() override;
    std::string vertexDeclarationsText() override;
    std::string fragmentDeclarationsText() override;
    std::string vertexBodyText() override;
    std::string fragmentBodyText() override;
    std::string outColorText() override;
    // Sends the channels whose values the program does not hold yet.
    void configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions,
                           NodeRenderable* renderable) override;

private:
    float sentRed = unsentFloat;
    float sentGreen = unsentFloat;
    float sentBlue = unsentFloat;
};
