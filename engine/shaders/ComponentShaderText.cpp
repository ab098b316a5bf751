/*
 * Builds the ready-made text shader from its text, model-view-projection and depth-offset
 * components in that order. Its texts are generated and the program loaded during construction.
 */
#include "shaders/ComponentShaderText.h"

#include "shaders/ShaderComponentDepthOffset.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentText.h"

ComponentShaderText::ComponentShaderText(bool autoRelease)
    : NodeResource(true), ComponentShaderBase(autoRelease), textComponent(new ShaderComponentText(this)) {
    components.push_back(textComponent);
    components.push_back(new ShaderComponentMVP(this));
    components.push_back(new ShaderComponentDepthOffset(this));
    compileShader();
    load();
}
