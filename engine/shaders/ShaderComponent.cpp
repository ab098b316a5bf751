#include "shaders/ShaderComponent.h"

#include "shaders/ComponentShaderBase.h"

ShaderComponent::ShaderComponent(ComponentShaderBase* shader) : shader(shader) {}

void ShaderComponent::clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* renderable) {
    if (isDirty) {
        configureUniforms(matrixStack, renderOptions, renderable);
        isDirty = false;
    }
}

GLint ShaderComponent::uniformLocation(const std::string& name) const {
    return glGetUniformLocation(shader->programId, name.c_str());
}

void ShaderComponent::sendFloat(GLint location, float value) {
    if (location != -1) {
        glUniform1f(location, value);
    }
}
