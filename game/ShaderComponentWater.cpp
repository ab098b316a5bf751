/*
 * Builds the GLSL text for the water component on top of the model-view-projection component and
 * feeds it the time uniform. Both stages get the base declarations, a time uniform and the text of
 * "assets/noise.glsl", and a wave value passed from vertex to fragment. The vertex body snaps
 * texture coordinates to a 1/32 grid and shifts gl_Position.y by the wave. The fragment body turns
 * wave and noise into stepped alpha in modFrag. load looks up the time location before the base
 * load, and configureUniforms sends the current timestamp after the base uniforms.
 */
#include "ShaderComponentWater.h"

#include "core/Step.h"
#include "shaders/ShaderConstants.h"

namespace {

// Everything here comes before the bodies, so time, cnoise and wave are declared before any body
// uses them.
std::string declarations(const std::string& mvpDeclarations, const std::string& noise, const std::string& waveLine) {
    return mvpDeclarations + "uniform float time;" + GLSL_ENDL + noise + GLSL_ENDL + waveLine;
}

} // namespace

ShaderComponentWater::ShaderComponentWater(ComponentShaderBase* shader) : ShaderComponentMVP(shader) {}

void ShaderComponentWater::load() {
    if (!loaded) {
        timeLocation = uniformLocation("time");
    }
    ShaderComponentMVP::load();
}

void ShaderComponentWater::unload() {
    if (loaded) {
        timeLocation = -1;
    }
    ShaderComponentMVP::unload();
}

std::string ShaderComponentWater::vertexDeclarationsText() {
    // Read afresh for every text, so an edited file takes effect at the next
    // compile; a compile error in it is traced back to the file.
    return declarations(ShaderComponentMVP::vertexDeclarationsText(), includeFile("assets/noise.glsl"),
                        "out float wave;\n");
}

std::string ShaderComponentWater::fragmentDeclarationsText() {
    // The model-view-projection part declares the same in both stages; its own
    // fragment text would come back here through the virtual vertex one.
    return declarations(ShaderComponentMVP::vertexDeclarationsText(), includeFile("assets/noise.glsl"),
                        "in float wave;\n");
}

std::string ShaderComponentWater::vertexBodyText() {
    const std::string& uv = GL_IN_OUT_FRAG_UV;
    return ShaderComponentMVP::vertexBodyText() +
           uv + ".x -= mod(" + uv + ".x, 1/32.f)" + GLSL_SEMI_ENDL +
           uv + ".y -= mod(" + uv + ".y, 1/32.f)" + GLSL_SEMI_ENDL +
           "wave = (sin(" + uv + ".x * 32 + time) * cos(" + uv + ".y * 32 + time) + cnoise(vec3(" + uv +
           " * 16, time*0.2))  + cnoise(vec3(" + uv + " * 8, time*1.5))  + cnoise(vec3(" + uv + " * 4, time)) )" +
           GLSL_SEMI_ENDL +
           "gl_Position.y -= wave * 0.03;\n";
}

std::string ShaderComponentWater::fragmentBodyText() {
    const std::string& uv = GL_IN_OUT_FRAG_UV;
    return "modFrag.a = wave*(cnoise(vec3(" + uv + " * 15, time*1.01)) + cnoise(vec3(" + uv +
           " * 31, time*1.29)))" + GLSL_SEMI_ENDL +
           "modFrag.a -= mod(modFrag.a, 0.25f)" + GLSL_SEMI_ENDL +
           "float d = distance(" + uv + ", vec2(0.5) ) * 3.f" + GLSL_SEMI_ENDL +
           "modFrag.a -= d - mod(d, 0.1f)" + GLSL_SEMI_ENDL;
}

std::string ShaderComponentWater::outColorText() {
    return GLSL_EMPTY;
}

void ShaderComponentWater::configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions,
                                             NodeRenderable* renderable) {
    ShaderComponentMVP::configureUniforms(matrixStack, renderOptions, renderable);
    // One timestamp drives both stages, so the vertex wave and the fragment noise move together.
    sendFloat(timeLocation, static_cast<float>(orva::lastTimestamp));
}
