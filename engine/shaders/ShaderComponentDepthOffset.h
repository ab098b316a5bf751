#pragma once

#include "shaders/ShaderComponent.h"

#include <GL/glew.h>
#include <cstdint>

// Pulls each successive draw of a step a little towards the viewer, so that of two
// fragments at the same depth the later one wins.
class ShaderComponentDepthOffset : public ShaderComponent {
public:
    // Shared by every instance: the offset runs across all shaders within a step.
    static std::uint64_t lastStepCycles;
    static float currentOffset;

    // Looked up at load; -1 before and after.
    GLint depthOffsetLocation = -1;

    explicit ShaderComponentDepthOffset(ComponentShaderBase* shader);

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
