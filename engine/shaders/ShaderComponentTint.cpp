/*
 * Adds a fixed RGB offset to the shader output. The declarations add the component macro and three
 * float uniforms, and both bodies are empty. outColorText adds each uniform to one channel of
 * outColor, load looks up the three locations, and configureUniforms sends the channels.
 */
#include "shaders/ShaderComponentTint.h"

#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderConstants.h"

ShaderComponentTint::ShaderComponentTint(ComponentShaderBase* shader, float red, float green, float blue)
    : ShaderComponent(shader), red(red), green(green), blue(blue) {}

void ShaderComponentTint::load() {
    if (!loaded) {
        tintRedLocation = uniformLocation(GL_UNIFORM_ID_TINT_RED);
        tintGreenLocation = uniformLocation(GL_UNIFORM_ID_TINT_GREEN);
        tintBlueLocation = uniformLocation(GL_UNIFORM_ID_TINT_BLUE);
        // A new program holds none of our values.
        sentRed = sentGreen = sentBlue = unsentFloat;
    }
    ShaderComponent::load();
}

std::string ShaderComponentTint::vertexDeclarationsText() {
    return GLSL_DEFINE + SHADER_COMPONENT_TINT + GLSL_ENDL;
}

std::string ShaderComponentTint::fragmentDeclarationsText() {
    std::string text = GLSL_DEFINE + SHADER_COMPONENT_TINT + GLSL_ENDL;
    // Yields three lines such as uniform float tintRed;.
    for (const std::string* name : {&GL_UNIFORM_ID_TINT_RED, &GL_UNIFORM_ID_TINT_GREEN, &GL_UNIFORM_ID_TINT_BLUE}) {
        text += "uniform float " + *name + GLSL_SEMI_ENDL;
    }
    return text;
}

std::string ShaderComponentTint::vertexBodyText() {
    return GLSL_EMPTY;
}

std::string ShaderComponentTint::fragmentBodyText() {
    return GLSL_EMPTY;
}

// Example: a red of 0.2 lifts an outColor.r of 0.5 to 0.7; nothing here clamps the sum.
std::string ShaderComponentTint::outColorText() {
    return "// modify rgb" + GLSL_ENDL +
           GL_OUT_OUT_COLOR + ".r += " + GL_UNIFORM_ID_TINT_RED + GLSL_SEMI_ENDL +
           GL_OUT_OUT_COLOR + ".g += " + GL_UNIFORM_ID_TINT_GREEN + GLSL_SEMI_ENDL +
           GL_OUT_OUT_COLOR + ".b += " + GL_UNIFORM_ID_TINT_BLUE + GLSL_SEMI_ENDL;
}

void ShaderComponentTint::configureUniforms(MatrixStack*, RenderOptions*, NodeRenderable*) {
    sendFloatIfChanged(tintRedLocation, red, sentRed);
    sendFloatIfChanged(tintGreenLocation, green, sentGreen);
    sendFloatIfChanged(tintBlueLocation, blue, sentBlue);
}
