/*
 * Supplies the model, view, projection and combined matrices as uniforms and sets gl_Position from
 * the combined one. Locations are looked up at load and cleared at unload. A uniform the program
 * lacks stays at -1 and is skipped when sending.
 */
#include "shaders/ShaderComponentMVP.h"

#include "core/MatrixStack.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderConstants.h"

#include <glm/gtc/type_ptr.hpp>

namespace {

// Matrices go as one column-major mat4, so no transpose is asked for.
void sendMatrix(GLint location, const glm::mat4& matrix) {
    if (location != -1) {
        glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(matrix));
    }
}

} // namespace

ShaderComponentMVP::ShaderComponentMVP(ComponentShaderBase* shader) : ShaderComponent(shader) {}

void ShaderComponentMVP::load() {
    if (!loaded) {
        modelMatLocation = uniformLocation(GL_UNIFORM_ID_MODEL_MATRIX);
        viewMatLocation = uniformLocation(GL_UNIFORM_ID_VIEW_MATRIX);
        projectionMatLocation = uniformLocation(GL_UNIFORM_ID_PROJECTION_MATRIX);
        mvpLocation = uniformLocation(GL_UNIFORM_ID_MVP);
    }
    ShaderComponent::load();
}

void ShaderComponentMVP::unload() {
    if (loaded) {
        modelMatLocation = -1;
        viewMatLocation = -1;
        projectionMatLocation = -1;
        mvpLocation = -1;
    }
    ShaderComponent::unload();
}

std::string ShaderComponentMVP::vertexDeclarationsText() {
    std::string text = GLSL_DEFINE + SHADER_COMPONENT_MVP + GLSL_ENDL;
    // All four uniforms are declared, whether or not the program uses them.
    for (const std::string* name : {&GL_UNIFORM_ID_MODEL_MATRIX, &GL_UNIFORM_ID_VIEW_MATRIX,
                                    &GL_UNIFORM_ID_PROJECTION_MATRIX, &GL_UNIFORM_ID_MVP}) {
        text += "uniform mat4 " + *name + GLSL_SEMI_ENDL;
    }
    return text;
}

std::string ShaderComponentMVP::fragmentDeclarationsText() {
    // Fragment text repeats the vertex declarations, including the define.
    return vertexDeclarationsText();
}

std::string ShaderComponentMVP::vertexBodyText() {
    // Only the combined matrix positions the vertex; the other three are just declared for other
    // pieces to use.
    return GLSL_TAB + "gl_Position = " + GL_UNIFORM_ID_MVP + " * vec4(" + GL_ATTRIBUTE_ID_VERTEX_POSITION +
           ", 1.0)" + GLSL_SEMI_ENDL;
}

std::string ShaderComponentMVP::fragmentBodyText() {
    return GLSL_EMPTY;
}

std::string ShaderComponentMVP::outColorText() {
    return GLSL_EMPTY;
}

void ShaderComponentMVP::configureUniforms(MatrixStack* matrixStack, RenderOptions*, NodeRenderable*) {
    sendMatrix(modelMatLocation, matrixStack->currentModelMatrix);
    sendMatrix(viewMatLocation, matrixStack->viewMatrix);
    sendMatrix(projectionMatLocation, matrixStack->projectionMatrix);
    // All four matrices are sent on every configure, with no check for change.
    sendMatrix(mvpLocation, matrixStack->getMVP());
}
