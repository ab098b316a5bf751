#pragma once

#include "shaders/ShaderComponent.h"

#include <cstdint>

// Pulls each successive draw of a step a little towards the viewer, so that of two
// fragments at the same depth the later one wins.
class ShaderComponentDepthOffset : public ShaderComponent {
public:
    // Shared by every instance: the offset runs across all shaders within a step.
    static std::uint64_t lastStepCycles;
    static float currentOffset;

    explicit ShaderComponentDepthOffset(ComponentShaderBase* shader);

    std::string vertexDeclarationsText() override;
    std::string fragmentDeclarationsText() override;
    std::string vertexBodyText() override;
    std::string fragmentBodyText() override;
    std::string outColorText() override;
    void configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions,
                           NodeRenderable* renderable) override;
};
