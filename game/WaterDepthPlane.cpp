#include "WaterDepthPlane.h"

#include "core/Geometry.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"
#include "rendering/Shader.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentMVP.h"

#include <GL/glew.h>

namespace {

// Lies flat at y = 0 over the box's x and z, facing up.
MeshInterface* flatPlaneOver(const orva::Box& box) {
    MeshInterface* plane = MeshFactory::getPlaneMesh(box.width * 0.5f, box.depth * 0.5f, true);
    for (Vertex& vertex : plane->vertices) {
        vertex.z = vertex.y + box.z + box.depth * 0.5f;
        vertex.x += box.x + box.width * 0.5f;
        vertex.y = 0.0f;
    }
    plane->dirty = true;
    return plane;
}

ComponentShaderBase* positionOnlyShader() {
    auto* shader = new ComponentShaderBase(true);
    shader->components.push_back(new ShaderComponentMVP(shader));
    shader->compileShader();
    shader->name = "water depth shader";
    return shader;
}

} // namespace

WaterDepthPlane::WaterDepthPlane(MeshInterface* waterMesh)
    : MeshEntity(flatPlaneOver(waterMesh->calcBoundingBox()), positionOnlyShader(), true) {}

void WaterDepthPlane::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    GLint depthFunction = GL_LEQUAL;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Over the waves' depth, whatever it was.
    glDepthFunc(GL_ALWAYS);
    // Its matrices are sent only while the shader is dirty, and the camera and the level move.
    shader->makeDirty();
    MeshEntity::render(matrixStack, renderOptions);
    glDepthFunc(static_cast<GLenum>(depthFunction));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
