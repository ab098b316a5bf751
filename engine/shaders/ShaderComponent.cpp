#include "shaders/ShaderComponent.h"

ShaderComponent::ShaderComponent(ComponentShaderBase* shader) : shader(shader) {}

void ShaderComponent::clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* renderable) {
    if (isDirty) {
        configureUniforms(matrixStack, renderOptions, renderable);
        isDirty = false;
    }
}
