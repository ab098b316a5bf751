/*
 * Holds the behaviour every component shares: sending uniforms only while dirty, remembering
 * included files for tracing errors, and sending floats only when the program has the uniform.
 */
#include "shaders/ShaderComponent.h"

#include "shaders/ComponentShaderBase.h"

#include "core/FileUtils.h"

#include <limits>

// NaN never compares equal, so it marks a float that was never sent.
const float ShaderComponent::unsentFloat = std::numeric_limits<float>::quiet_NaN();

ShaderComponent::ShaderComponent(ComponentShaderBase* shader) : shader(shader) {}

void ShaderComponent::clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* renderable) {
    if (isDirty) {
        configureUniforms(matrixStack, renderOptions, renderable);
        isDirty = false;
    }
}

bool ShaderComponent::configuresEveryDraw() const {
    return false;
}

std::string ShaderComponent::includeFile(const std::string& path) {
    std::string text = orva::readFile(path, orva::shaderFile);
    // Including the same path again replaces its remembered text.
    included[path] = text;
    return text;
}

GLint ShaderComponent::uniformLocation(const std::string& name) const {
    return glGetUniformLocation(shader->programId, name.c_str());
}

void ShaderComponent::sendFloat(GLint location, float value) {
    if (location != -1) {
        glUniform1f(location, value);
    }
}

void ShaderComponent::sendFloatIfChanged(GLint location, float value, float& sent) {
    // A NaN never equals anything, so the first value always goes.
    if (location != -1 && !(value == sent)) {
        glUniform1f(location, value);
        sent = value;
    }
}
