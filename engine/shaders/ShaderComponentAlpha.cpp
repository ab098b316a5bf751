/*
 * Adds an alpha uniform whose value scales the output's alpha. The value is sent only when it
 * differs from what this program last received.
 */
#include "shaders/ShaderComponentAlpha.h"

#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderConstants.h"

ShaderComponentAlpha::ShaderComponentAlpha(ComponentShaderBase* shader, float alpha)
    : ShaderComponent(shader), alpha(alpha) {}

void ShaderComponentAlpha::load() {
    if (!loaded) {
        // A newly loaded program holds the uniform's default, so the record of what was sent is
        // cleared and the next configure always sends.
        alphaLocation = uniformLocation(GL_UNIFORM_ID_ALPHA);
        sentAlpha = unsentFloat;
    }
    ShaderComponent::load();
}

std::string ShaderComponentAlpha::vertexDeclarationsText() {
    return GLSL_DEFINE + SHADER_COMPONENT_ALPHA + GLSL_ENDL;
}

std::string ShaderComponentAlpha::fragmentDeclarationsText() {
    return GLSL_DEFINE + SHADER_COMPONENT_ALPHA + GLSL_ENDL + "uniform float " + GL_UNIFORM_ID_ALPHA + GLSL_SEMI_ENDL;
}

std::string ShaderComponentAlpha::vertexBodyText() {
    return GLSL_EMPTY;
}

std::string ShaderComponentAlpha::fragmentBodyText() {
    return GLSL_EMPTY;
}

std::string ShaderComponentAlpha::outColorText() {
    // Runs after outColor is reset to opaque white, so it scales whatever the earlier out-colour
    // pieces left.
    return "// multiply alpha" + GLSL_ENDL + GL_OUT_OUT_COLOR + ".w *= " + GL_UNIFORM_ID_ALPHA + GLSL_SEMI_ENDL;
}

void ShaderComponentAlpha::configureUniforms(MatrixStack*, RenderOptions*, NodeRenderable*) {
    sendFloatIfChanged(alphaLocation, alpha, sentAlpha);
}
