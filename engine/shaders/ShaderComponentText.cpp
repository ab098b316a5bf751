/*
 * Builds the text component's GLSL and sends its uniforms. The declarations define the component's
 * macro, add the sampler array unless a texture component already did, and add a colour uniform.
 * The fragment body turns the first texture's red channel into alpha under textColor, and
 * outColorText multiplies the output by that result. load looks up locations and points the
 * samplers at their units once per load, and unload clears them. At each draw, configureUniforms
 * looks the locations up again and sends the textures and the colour.
 */
#include "shaders/ShaderComponentText.h"

#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentTexture.h"
#include "shaders/ShaderConstants.h"

#include <sstream>

ShaderComponentText::ShaderComponentText(ComponentShaderBase* shader) : ShaderComponent(shader) {}

void ShaderComponentText::load() {
    if (!loaded) {
        lookUpLocations();
        orva::pointSamplersAtUnits(shader->programId, textureSamplerLocation);
    }
    ShaderComponent::load();
}

void ShaderComponentText::lookUpLocations() {
    numTexturesLocation = uniformLocation(GL_UNIFORM_ID_NUM_TEXTURES);
    textColorLocation = uniformLocation(GL_UNIFORM_ID_TEXT_COLOR);
    textureSamplerLocation = uniformLocation(GL_UNIFORM_ID_TEXTURE_SAMPLER);
}

void ShaderComponentText::unload() {
    if (loaded) {
        numTexturesLocation = -1;
        textColorLocation = -1;
        textureSamplerLocation = -1;
        // A freshly linked program's uniforms start at zero, so resetting the count to 0 keeps it
        // matching the program after a reload.
        lastNumTextures = 0;
    }
    ShaderComponent::unload();
}

std::string ShaderComponentText::vertexDeclarationsText() {
    return GLSL_DEFINE + SHADER_COMPONENT_TEXT + GLSL_ENDL;
}

std::string ShaderComponentText::fragmentDeclarationsText() {
    // The guard lets a texture component placed earlier declare the samplers once.
    return GLSL_DEFINE + SHADER_COMPONENT_TEXT + GLSL_ENDL +
           GLSL_IFNDEF + SHADER_COMPONENT_TEXTURE + GLSL_ENDL +
           orva::textureSamplerDeclarations() +
           GLSL_ENDIF + GLSL_ENDL +
           "uniform vec4 " + GL_UNIFORM_ID_TEXT_COLOR + GLSL_SEMI_ENDL;
}

std::string ShaderComponentText::vertexBodyText() {
    return GLSL_EMPTY;
}

std::string ShaderComponentText::fragmentBodyText() {
    std::ostringstream body;
    // With no texture the vector stays zero, so outColorText multiplies the whole output to
    // transparent black.
    body << "vec4 textModFrag = vec4(0, 0, 0, 0)" << GLSL_SEMI_ENDL;
    body << "if(" << GL_UNIFORM_ID_NUM_TEXTURES << " > 0){" << GLSL_ENDL;
    // Example: a red sample of 0.5 with a textColor alpha of 0.8 gives alpha 0.4, with textColor's
    // rgb as the colour.
    body << "textModFrag = vec4(" << GL_UNIFORM_ID_TEXT_COLOR << ".rgb, texture(" << GL_UNIFORM_ID_TEXTURE_SAMPLER
         << "[" << 0 << "], " << GL_IN_OUT_FRAG_UV << ").r * " << GL_UNIFORM_ID_TEXT_COLOR << ".a)"
         << GLSL_SEMI_ENDL;
    body << "}" << GLSL_ENDL;
    return body.str();
}

std::string ShaderComponentText::outColorText() {
    return GL_OUT_OUT_COLOR + " *= textModFrag" + GLSL_SEMI_ENDL;
}

void ShaderComponentText::configureUniforms(MatrixStack*, RenderOptions*, NodeRenderable* renderable) {
    lookUpLocations();
    orva::sendMeshTextures(renderable, numTexturesLocation, lastNumTextures);
    if (textColorLocation != -1) {
        glUniform4f(textColorLocation, textColor.r, textColor.g, textColor.b, textColor.a);
    }
}

void ShaderComponentText::clean(MatrixStack* matrixStack, RenderOptions* renderOptions,
                                NodeRenderable* renderable) {
    configureUniforms(matrixStack, renderOptions, renderable);
    if (shader != nullptr) {
        shader->configureUniforms(matrixStack, renderOptions, renderable);
    }
}
