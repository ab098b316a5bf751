#pragma once

#include "shaders/ShaderComponent.h"

#include <GL/glew.h>
#include <string>

// Samples the drawn mesh's textures (up to samplerCount) into the fragment colour.
class ShaderComponentTexture : public ShaderComponent {
public:
    // Size of the textureSampler array in the generated program.
    static constexpr int samplerCount = 5;

    GLint numTexturesLocation = -1;
    GLint textureSamplerLocation = -1;
    // The count last sent to numTextures.
    GLint lastNumTextures = 0;
    // A negative threshold discards nothing.
    float alphaDiscardThreshold;

    ShaderComponentTexture(ComponentShaderBase* shader, float alphaDiscardThreshold);

    void load() override;
    void unload() override;
    std::string vertexDeclarationsText() override;
    std::string fragmentDeclarationsText() override;
    std::string vertexBodyText() override;
    std::string fragmentBodyText() override;
    std::string outColorText() override;
    void configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions,
                           NodeRenderable* renderable) override;
    // Each mesh brings its own textures: the shader configures every component at every draw.
    bool configuresEveryDraw() const override;
};

namespace orva {

// The texture uniforms shared by the texture and text components. A mesh has its
// textures bound to units 0, 1, ... (through the draw state, so a texture already
// there is not bound again); numTextures is sent only when the count changed.
// Anything else that is drawn binds nothing and resends the last count.
void sendMeshTextures(NodeRenderable* renderable, GLint numTexturesLocation, GLint& lastNumTextures);

// Points sampler element i at texture unit i, once after the program is linked:
// the units never change.
void pointSamplersAtUnits(GLuint program, GLint textureSamplerLocation);

// The sampler array and the texture count, as the texture and text components declare them.
std::string textureSamplerDeclarations();

} // namespace orva
