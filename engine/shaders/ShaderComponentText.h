#pragma once

#include "shaders/ShaderComponent.h"

#include <GL/glew.h>
#include <glm/vec4.hpp>

// Colours glyphs: one colour, with the coverage taken from the red channel of the
// first texture.
class ShaderComponentText : public ShaderComponent {
public:
    GLint numTexturesLocation = -1;
    GLint textColorLocation = -1;
    GLint textureSamplerLocation = -1;
    GLint lastNumTextures = 0;
    // Set before drawing.
    glm::vec4 textColor{0.0f, 0.0f, 0.0f, 1.0f};

    explicit ShaderComponentText(ComponentShaderBase* shader);

    void load() override;
    void unload() override;
    std::string vertexDeclarationsText() override;
    std::string fragmentDeclarationsText() override;
    std::string vertexBodyText() override;
    std::string fragmentBodyText() override;
    std::string outColorText() override;
    void configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions,
                           NodeRenderable* renderable) override;
    // Sends every uniform of the owning shader at every draw.
    void clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* renderable) override;

private:
    void lookUpLocations();
};
