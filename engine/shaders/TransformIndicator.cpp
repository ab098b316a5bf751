// The GL half of the transform indicator: the shared axes mesh and its shader.
// It lives with the shaders, above the node model, so that the core draws nothing.
#include "core/MatrixStack.h"
#include "core/Transform.h"
#include "rendering/MeshInterface.h"
#include "rendering/RenderOptions.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

ComponentShaderBase* Transform::indicatorShader = nullptr;
MeshInterface* Transform::indicatorMesh = nullptr;
bool Transform::indicatorPending = true;

namespace {

// Without a context (before the window, or in tests without one) nothing is made.
bool glContextReady() {
    return glGenVertexArrays != nullptr && glfwGetCurrentContext() != nullptr;
}

} // namespace

// The indicator needs GL objects, so it is made at the first draw of indicators
// while a context is current; until then it stays pending.
void Transform::createIndicator() {
    if (!glContextReady()) {
        return;
    }
    indicatorPending = false;
    indicatorShader = new ComponentShaderBase(true);
    indicatorShader->components.push_back(new ShaderComponentMVP(indicatorShader));
    indicatorShader->components.push_back(new ShaderComponentTexture(indicatorShader, -1.0f));
    indicatorShader->compileShader();
    indicatorShader->load();
    indicatorShader->incrementReferenceCount();
    indicatorShader->name = "Transform Indicator Shader";

    indicatorMesh = new MeshInterface(GL_LINES, true);
    const Vertex axes[] = {
        {0, 0, 0, 1, 0, 0, 1}, {1, 0, 0, 1, 0, 0, 1},
        {0, 0, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 1, 0, 1},
        {0, 0, 0, 0, 0, 1, 1}, {0, 0, 1, 0, 0, 1, 1},
    };
    for (const Vertex& vertex : axes) {
        indicatorMesh->pushVertex(vertex);
    }
    indicatorMesh->setUpVertexAttributes(indicatorShader);
    indicatorMesh->incrementReferenceCount();
    indicatorMesh->name = "Transform Indicator";
}

void Transform::releaseIndicator() {
    if (indicatorShader != nullptr) {
        indicatorShader->decrementAndDelete();
        indicatorShader = nullptr;
    }
    if (indicatorMesh != nullptr) {
        indicatorMesh->decrementAndDelete();
        indicatorMesh = nullptr;
    }
    indicatorPending = true;
}

void Transform::drawIndicator(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    Shader* previousShader = renderOptions->shader;
    renderOptions->shader = indicatorShader;
    GLfloat previousLineWidth = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &previousLineWidth);
    glLineWidth(5.0f);
    indicatorMesh->render(matrixStack, renderOptions);
    glLineWidth(previousLineWidth);
    renderOptions->shader = previousShader;
}

