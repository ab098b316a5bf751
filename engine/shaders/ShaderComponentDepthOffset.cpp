/*
 * Writes a fragment depth pushed slightly nearer for each draw in a step, using a counter shared
 * by all instances. It tracks the step by its cycle count and resets at each new step.
 */
#include "shaders/ShaderComponentDepthOffset.h"

#include "core/Step.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderConstants.h"

#include <GL/glew.h>

std::uint64_t ShaderComponentDepthOffset::lastStepCycles = 0;
float ShaderComponentDepthOffset::currentOffset = 0.0f;

ShaderComponentDepthOffset::ShaderComponentDepthOffset(ComponentShaderBase* shader) : ShaderComponent(shader) {}

void ShaderComponentDepthOffset::load() {
    if (!loaded) {
        depthOffsetLocation = uniformLocation(GL_UNIFORM_ID_DEPTH_OFFSET);
    }
    ShaderComponent::load();
}

void ShaderComponentDepthOffset::unload() {
    // Cleared even when not loaded, so an unloaded component never holds a stale location.
    depthOffsetLocation = -1;
    ShaderComponent::unload();
}

std::string ShaderComponentDepthOffset::vertexDeclarationsText() {
    return GLSL_EMPTY;
}

std::string ShaderComponentDepthOffset::fragmentDeclarationsText() {
    return GLSL_DEFINE + SHADER_COMPONENT_DEPTH_OFFSET + GLSL_ENDL +
           "uniform float " + GL_UNIFORM_ID_DEPTH_OFFSET + GLSL_SEMI_ENDL;
}

std::string ShaderComponentDepthOffset::vertexBodyText() {
    return GLSL_EMPTY;
}

std::string ShaderComponentDepthOffset::fragmentBodyText() {
    return GLSL_EMPTY;
}

std::string ShaderComponentDepthOffset::outColorText() {
    return "gl_FragDepth = gl_FragCoord.z + " + GL_UNIFORM_ID_DEPTH_OFFSET + GLSL_SEMI_ENDL;
}

void ShaderComponentDepthOffset::configureUniforms(MatrixStack*, RenderOptions*, NodeRenderable*) {
    // For example, three configures within one step send 0, -0.00001 and -0.00002. The first
    // configure of the next step sends 0 again.
    if (orva::step.cycles == lastStepCycles) {
        currentOffset -= 0.00001f;
    } else {
        lastStepCycles = orva::step.cycles;
        currentOffset = 0.0f;
    }
    sendFloat(depthOffsetLocation, currentOffset);
}
