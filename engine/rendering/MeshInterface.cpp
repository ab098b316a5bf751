#include "rendering/MeshInterface.h"

#include "core/Configuration.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "rendering/DrawState.h"
#include "rendering/GLState.h"
#include "rendering/RenderOptions.h"
#include "rendering/Shader.h"
#include "rendering/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace {

// A name that went stale (its context is gone, or someone deleted it) may
// already belong to another object, so nothing may be done with it. Zero is
// not stale: it is what an unloaded mesh holds.
const char* firstStaleName(GLuint vao, GLuint vbo, GLuint ibo) {
    if (vao != 0 && glIsVertexArray(vao) != GL_TRUE) {
        return "Mesh VAO is invalid";
    }
    if (vbo != 0 && glIsBuffer(vbo) != GL_TRUE) {
        return "Mesh VBO is invalid";
    }
    if (ibo != 0 && glIsBuffer(ibo) != GL_TRUE) {
        return "Mesh IBO is invalid";
    }
    return nullptr;
}

} // namespace

namespace orva {

void configureVertexAttribute(GLint location, GLint size, GLsizei offset, GLuint vertexArray,
                              GLuint vertexBuffer, GLsizei stride) {
    if (location == -1) {
        return;
    }
    const GLuint previousVao = orva::boundName(GL_VERTEX_ARRAY_BINDING);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const GLuint index = static_cast<GLuint>(location);
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
    glBindVertexArray(previousVao);
}

} // namespace orva

MeshInterface::MeshInterface(GLenum polygonalDrawMode, bool autoRelease)
    : NodeResource(autoRelease),
      scaleModeMag(static_cast<GLint>(orva::config.scaleModeMagDefault)),
      scaleModeMin(static_cast<GLint>(orva::config.scaleModeMinDefault)),
      polygonalDrawMode(polygonalDrawMode) {
    asMeshInterface = this;
    load(); // uploads the (empty) data too
}

MeshInterface::~MeshInterface() {
    if (const char* message = firstStaleName(vaoId, vboId, iboId)) {
        Log::error(message);
        return;
    }
    glDeleteVertexArrays(1, &vaoId);
    glDeleteBuffers(1, &vboId);
    glDeleteBuffers(1, &iboId);
    // GL hands the names out again.
    DrawState::reset();
    for (Texture* texture : textures) {
        texture->decrementAndDelete();
    }
}

void MeshInterface::load() {
    if (loaded) {
        return;
    }
    const GLuint previousVao = orva::boundName(GL_VERTEX_ARRAY_BINDING);
    const GLuint previousArrayBuffer = orva::boundName(GL_ARRAY_BUFFER_BINDING);
    const GLuint previousElementBuffer = orva::boundName(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    glBindVertexArray(0);

    glGenVertexArrays(1, &vaoId);
    glGenBuffers(1, &vboId);
    glGenBuffers(1, &iboId);
    for (Texture* texture : textures) {
        texture->load();
    }

    // Binding the index buffer while our array is bound makes the array record it.
    glBindVertexArray(vaoId);
    glBindBuffer(GL_ARRAY_BUFFER, vboId);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, iboId);

    // The array first: the element binding belongs to whichever array is bound.
    glBindVertexArray(previousVao);
    glBindBuffer(GL_ARRAY_BUFFER, previousArrayBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, previousElementBuffer);
    // The new name may be one the draw state still records for a deleted array.
    DrawState::reset();

    // Marked first: clean uploads only into the buffers of a loaded mesh.
    NodeLoadable::load();
    clean();
}

void MeshInterface::unload() {
    if (loaded) {
        glDeleteBuffers(1, &iboId);
        glDeleteBuffers(1, &vboId);
        glDeleteVertexArrays(1, &vaoId);
        for (Texture* texture : textures) {
            texture->unload();
        }
        vaoId = vboId = iboId = 0;
        dirty = true;
        DrawState::reset();
    }
    NodeLoadable::unload();
}

void MeshInterface::clean() {
    // Without buffers there is nowhere to upload to; the data stays dirty for the next load.
    if (!dirty || !loaded) {
        return;
    }
    const GLuint previousVao = orva::boundName(GL_VERTEX_ARRAY_BINDING);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, vboId);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 drawMode);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, iboId);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), drawMode);
    dirty = false;
    glBindVertexArray(previousVao);
}

bool MeshInterface::namesValid(void (*reportVao)(const std::string&)) {
    // Checked before any upload: binding a stale buffer name would bring it back
    // to life and write our data into it.
    if (glIsVertexArray(vaoId) != GL_TRUE) {
        reportVao("Mesh VAO is invalid");
        return false;
    }
    if (glIsBuffer(vboId) != GL_TRUE) {
        Log::error("Mesh VBO is invalid");
        return false;
    }
    if (glIsBuffer(iboId) != GL_TRUE) {
        Log::error("Mesh IBO is invalid");
        return false;
    }
    return true;
}

void MeshInterface::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    if (!visible) {
        return;
    }
    if (!loaded) {
        load();
    }
    // The names are checked where data is uploaded into them (here, before the
    // upload, and at destruction), not at every draw.
    if (dirty) {
        if (!namesValid(Log::error)) {
            return;
        }
        clean();
    }
    Shader* shader = renderOptions->shader;
    if (shader == nullptr) {
        Log::error("Mesh has no shader");
        return;
    }

    renderOptions->currentVao = vaoId;
    DrawState::bindVertexArray(vaoId);
    renderOptions->currentProgram = shader->programId;
    DrawState::useProgram(shader->programId);

    shader->clean(matrixStack, renderOptions, this);

    // The filters act on whatever texture the shader bound last.
    DrawState::setTextureParameters(wrapMode, scaleModeMag, scaleModeMin);

    const GLsizei count = static_cast<GLsizei>(indices.size());
    glDrawRangeElements(polygonalDrawMode, 0, static_cast<GLuint>(count), count, GL_UNSIGNED_INT, nullptr);
}

void MeshInterface::setUpVertexAttributes(Shader* shader) {
    const GLsizei stride = sizeof(Vertex);
    orva::configureVertexAttribute(shader->aVertexPositionLocation, 3, 0, vaoId, vboId, stride);
    orva::configureVertexAttribute(shader->aVertexColorLocation, 4, 12, vaoId, vboId, stride);
    orva::configureVertexAttribute(shader->aVertexNormalsLocation, 3, 28, vaoId, vboId, stride);
    orva::configureVertexAttribute(shader->aVertexUVsLocation, 2, 40, vaoId, vboId, stride);
}

void MeshInterface::pushTexture(Texture* texture) {
    texture->incrementReferenceCount();
    textures.push_back(texture);
}

void MeshInterface::popTexture() {
    while (!textures.empty()) {
        Texture* texture = textures.back();
        textures.pop_back();
        texture->decrementAndDelete();
    }
}

void MeshInterface::removeTextureAt(unsigned index) {
    Texture* texture = textures.at(index);
    textures.erase(textures.begin() + index);
    texture->decrementAndDelete();
}

void MeshInterface::pushVertex(const Vertex& vertex) {
    indices.push_back(static_cast<std::uint32_t>(vertices.size()));
    vertices.push_back(vertex);
    dirty = true;
}

void MeshInterface::setNormal(unsigned vertexIndex, float x, float y, float z) {
    Vertex& vertex = vertices.at(vertexIndex);
    vertex.nx = x;
    vertex.ny = y;
    vertex.nz = z;
    dirty = true;
}

void MeshInterface::setUV(unsigned vertexIndex, float u, float v) {
    Vertex& vertex = vertices.at(vertexIndex);
    vertex.u = u;
    vertex.v = v;
    dirty = true;
}

orva::Box MeshInterface::calcBoundingBox() {
    float minX = 99999.0f, minY = 99999.0f, minZ = 99999.0f;
    float maxX = -99999.0f, maxY = -99999.0f, maxZ = -99999.0f;
    for (const Vertex& vertex : vertices) {
        if (vertex.x <= minX) minX = vertex.x;
        if (vertex.y <= minY) minY = vertex.y;
        if (vertex.z <= minZ) minZ = vertex.z;
        if (vertex.x >= maxX) maxX = vertex.x;
        if (vertex.y >= maxY) maxY = vertex.y;
        if (vertex.z >= maxZ) maxZ = vertex.z;
    }
    return orva::Box(minX, minY, minZ, maxX - minX, maxY - minY, maxZ - minZ);
}

void MeshInterface::applyTransformation(Transform* t) {
    const glm::mat4& model = t->getModelMatrix();
    for (Vertex& vertex : vertices) {
        const glm::vec4 moved = model * glm::vec4(vertex.x, vertex.y, vertex.z, 1.0f);
        vertex.x = moved.x;
        vertex.y = moved.y;
        vertex.z = moved.z;
    }
    dirty = true;
}

void MeshInterface::insertVertices(MeshInterface* other) {
    // Copies first, so that a mesh can be inserted into itself.
    const std::vector<Vertex> otherVertices = other->vertices;
    const std::vector<std::uint32_t> otherIndices = other->indices;
    const std::uint32_t offset = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), otherVertices.begin(), otherVertices.end());
    indices.reserve(indices.size() + otherIndices.size());
    for (const std::uint32_t index : otherIndices) {
        indices.push_back(index + offset);
    }
    dirty = true;
}

MeshAmount MeshInterface::amount() const {
    return {1, vertices.size() * sizeof(Vertex) + indices.size() * sizeof(std::uint32_t)};
}

void MeshInterface::releaseSpareRoom() {
    vertices.shrink_to_fit();
    indices.shrink_to_fit();
}

TriMesh::TriMesh(bool autoRelease) : NodeResource(autoRelease), MeshInterface(GL_TRIANGLES, autoRelease) {}

TriMesh::TriMesh(MeshInterface* source) : NodeResource(false), MeshInterface(GL_TRIANGLES, false) {
    const std::vector<Vertex>& quads = source->vertices;
    for (std::size_t i = 0; i < quads.size(); i += 4) {
        // at() rejects a trailing partial group before any of it is copied.
        const Vertex& a = quads.at(i);
        const Vertex& b = quads.at(i + 1);
        const Vertex& c = quads.at(i + 2);
        const Vertex& d = quads.at(i + 3);
        for (const Vertex* vertex : {&a, &b, &c, &c, &d, &a}) {
            pushVertex(*vertex);
        }
    }
    clean();
}

QuadMesh::QuadMesh(bool autoRelease) : NodeResource(autoRelease), MeshInterface(GL_QUADS, autoRelease) {}
