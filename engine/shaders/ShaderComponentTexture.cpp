/*
 * Generates the texture component's GLSL and holds the helpers it shares with the text component.
 * After linking, load looks up the count and sampler locations and, through pointSamplersAtUnits,
 * points sampler i at unit i. At each draw, configureUniforms hands the renderable to
 * sendMeshTextures, which binds its textures to those units and keeps numTextures current. The
 * fragment body multiplies modFrag by the first texture's colour and can discard faint fragments,
 * and outColorText then multiplies the output by modFrag.
 */
#include "shaders/ShaderComponentTexture.h"

#include "rendering/DrawState.h"
#include "rendering/GLState.h"
#include "rendering/MeshInterface.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderConstants.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace orva {

void sendMeshTextures(NodeRenderable* renderable, GLint numTexturesLocation, GLint& lastNumTextures) {
    MeshInterface* mesh = renderable != nullptr ? renderable->asMeshInterface : nullptr;
    if (mesh == nullptr) {
        if (numTexturesLocation != -1) {
            glUniform1i(numTexturesLocation, lastNumTextures);
        }
        return;
    }
    const auto count = static_cast<GLint>(mesh->textures.size());
    // Example: two meshes with 3 textures drawn in a row upload 3 once; the second draw only
    // rebinds units 0 to 2.
    if (count != lastNumTextures) {
        if (numTexturesLocation != -1) {
            glUniform1i(numTexturesLocation, count);
        }
        lastNumTextures = count;
    }
    for (GLint i = 0; i < count; ++i) {
        DrawState::bindTexture(static_cast<unsigned>(i), mesh->textures[static_cast<std::size_t>(i)]->textureId);
    }
}

void pointSamplersAtUnits(GLuint program, GLint textureSamplerLocation) {
    if (textureSamplerLocation == -1) {
        return;
    }
    // One upload fills the sampler elements in order. Addressing them as
    // location + i is wrong: the driver may give the next location to another uniform.
    static const std::array<GLint, ShaderComponentTexture::samplerCount> units{0, 1, 2, 3, 4};
    // Uniforms reach the program in use; the caller's comes back afterwards.
    const GLuint previous = orva::boundName(GL_CURRENT_PROGRAM);
    glUseProgram(program);
    glUniform1iv(textureSamplerLocation, ShaderComponentTexture::samplerCount, units.data());
    // A program deleted while in use (a reload of the shader drawn last) is gone
    // once another replaces it: its name can no longer be made current.
    glUseProgram(previous != 0 && glIsProgram(previous) == GL_FALSE ? 0 : previous);
}

// With samplerCount 5 this yields uniform sampler2D textureSampler[5]; followed by uniform int
// numTextures;.
std::string textureSamplerDeclarations() {
    return "uniform sampler2D " + GL_UNIFORM_ID_TEXTURE_SAMPLER + "[" +
           std::to_string(ShaderComponentTexture::samplerCount) + "]" + GLSL_SEMI_ENDL + "uniform int " +
           GL_UNIFORM_ID_NUM_TEXTURES + GLSL_SEMI_ENDL;
}

} // namespace orva

ShaderComponentTexture::ShaderComponentTexture(ComponentShaderBase* shader, float alphaDiscardThreshold)
    : ShaderComponent(shader), alphaDiscardThreshold(alphaDiscardThreshold) {}

void ShaderComponentTexture::load() {
    // The loaded flag is read before the base load call, so lookups and sampler setup run only on
    // the first load after construction or after unload.
    if (!loaded) {
        numTexturesLocation = uniformLocation(GL_UNIFORM_ID_NUM_TEXTURES);
        textureSamplerLocation = uniformLocation(GL_UNIFORM_ID_TEXTURE_SAMPLER);
        orva::pointSamplersAtUnits(shader->programId, textureSamplerLocation);
    }
    ShaderComponent::load();
}

void ShaderComponentTexture::unload() {
    if (loaded) {
        numTexturesLocation = -1;
        textureSamplerLocation = -1;
        // A newly linked program holds zero in numTextures, so a count of 0 matches it and the
        // next textured draw sends its count.
        lastNumTextures = 0;
    }
    ShaderComponent::unload();
}

std::string ShaderComponentTexture::vertexDeclarationsText() {
    return GLSL_DEFINE + SHADER_COMPONENT_TEXTURE + GLSL_ENDL;
}

std::string ShaderComponentTexture::fragmentDeclarationsText() {
    return GLSL_DEFINE + SHADER_COMPONENT_TEXTURE + GLSL_ENDL + orva::textureSamplerDeclarations();
}

std::string ShaderComponentTexture::vertexBodyText() {
    return GLSL_EMPTY;
}

std::string ShaderComponentTexture::fragmentBodyText() {
    std::ostringstream body;
    body << "if(" << GL_UNIFORM_ID_NUM_TEXTURES << " > 0){" << GLSL_ENDL;
    body << "vec4 textureRes;" << GLSL_ENDL;
    // With samplerCount 5 this writes five guarded blocks; a numTextures of 2 runs only the first
    // two of them.
    for (int i = 0; i < samplerCount; ++i) {
        body << "\tif (" << GL_UNIFORM_ID_NUM_TEXTURES << " > " << i << "){" << GLSL_ENDL;
        const std::string sample =
            "texture(" + GL_UNIFORM_ID_TEXTURE_SAMPLER + "[" + std::to_string(i) + "], " + GL_IN_OUT_FRAG_UV + ").rgba";
        if (i == 0) {
            body << "\t\ttextureRes = vec4(" << sample << ")";
        } else {
            // The factor 0 keeps the first texture's colour; the rest are sampled without effect.
            body << "\t\ttextureRes = mix(textureRes, " << sample << ", 0)";
        }
        body << GLSL_SEMI_ENDL << "\t}" << GLSL_ENDL;
    }
    // The product stays inside the numTextures block, so an untextured mesh leaves modFrag
    // unchanged.
    body << "modFrag *= textureRes" << GLSL_SEMI_ENDL << "}" << GLSL_ENDL;
    if (alphaDiscardThreshold >= 0) {
        // Example: a threshold of 0.1 writes if(modFrag.a <= 0.1){discard;}. It sits outside the
        // texture block, so it also applies to untextured meshes.
        body << "if(modFrag.a <= " << alphaDiscardThreshold << "){discard;}" << GLSL_ENDL;
    }
    return body.str();
}

std::string ShaderComponentTexture::outColorText() {
    return GL_OUT_OUT_COLOR + " *= modFrag" + GLSL_SEMI_ENDL;
}

void ShaderComponentTexture::configureUniforms(MatrixStack*, RenderOptions*, NodeRenderable* renderable) {
    orva::sendMeshTextures(renderable, numTexturesLocation, lastNumTextures);
}

bool ShaderComponentTexture::configuresEveryDraw() const {
    return true;
}
