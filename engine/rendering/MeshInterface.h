#pragma once

#include "core/Geometry.h"
#include "core/NodeChild.h"
#include "core/NodeLoadable.h"
#include "core/NodeRenderable.h"
#include "core/NodeResource.h"
#include "rendering/MeshAmount.h"

#include <GL/glew.h>
#include <cstdint>
#include <string>
#include <vector>

class Shader;
class Texture;
class Transform;

// The GPU vertex format: 12 floats, uploaded as stored.
struct Vertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    float u = 0.0f, v = 0.0f;

    Vertex() = default;
    Vertex(float x, float y, float z, float red, float green, float blue, float alpha,
           float nx = 0.0f, float ny = 0.0f, float nz = 0.0f, float u = 0.0f, float v = 0.0f)
        : x(x), y(y), z(z), red(red), green(green), blue(blue), alpha(alpha), nx(nx), ny(ny), nz(nz), u(u), v(v) {}
};
static_assert(sizeof(Vertex) == 48, "Vertex must match the 48-byte buffer layout");

namespace orva {

// Points one float attribute of vertexArray at vertexBuffer; a location of -1
// (inactive in the program) is skipped.
void configureVertexAttribute(GLint location, GLint size, GLsizei offset, GLuint vertexArray,
                              GLuint vertexBuffer, GLsizei stride);

} // namespace orva

// Geometry mirrored on the card in one vertex array, one vertex buffer and one
// index buffer, drawn with one call. A mesh owns GL objects from construction
// on, so it is made only while a GL context is current.
class MeshInterface : public virtual NodeRenderable,
                      public virtual NodeLoadable,
                      public virtual NodeResource,
                      public virtual NodeChild {
public:
    // The vertex or index data changed since the last upload.
    bool dirty = true;
    // One reference held on each; texture i is bound to unit i.
    std::vector<Texture*> textures;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    GLint wrapMode = GL_REPEAT;
    GLint scaleModeMag;
    GLint scaleModeMin;
    GLuint vaoId = 0;
    GLuint vboId = 0;
    GLuint iboId = 0;
    GLenum drawMode = GL_STATIC_DRAW;
    GLenum polygonalDrawMode;

    MeshInterface(GLenum polygonalDrawMode, bool autoRelease);
    MeshInterface(const MeshInterface&) = delete;
    MeshInterface& operator=(const MeshInterface&) = delete;
    ~MeshInterface() override;

    void load() override;
    void unload() override;
    // Uploads vertices and indices when dirty.
    virtual void clean();
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;

    void setUpVertexAttributes(Shader* shader);

    void pushTexture(Texture* texture);
    // Removes every texture, last first.
    void popTexture();
    void removeTextureAt(unsigned index);

    // Appends the vertex with an index of its own (the vertex count before it).
    void pushVertex(const Vertex& vertex);
    void setNormal(unsigned vertexIndex, float x, float y, float z);
    void setUV(unsigned vertexIndex, float u, float v);

    orva::Box calcBoundingBox();
    // Moves every position by t's model matrix; normals stay as they are.
    void applyTransformation(Transform* t);
    // Appends other's vertices and its indices offset by this mesh's vertex count.
    void insertVertices(MeshInterface* other);
    // This one mesh and the bytes of its vertices and indices.
    MeshAmount amount() const;
    // Lets go of room the lists of vertices and indices keep beyond their
    // elements, so that the mesh holds what amount() counts.
    void releaseSpareRoom();
    // What one mesh holds besides its vertices and indices, whatever their
    // number: its node, its vertex array and buffers and the driver's (measured:
    // some 3 KB).
    static constexpr std::uint64_t objectBytes = 4 * 1024;

protected:
    // False, with the message, when a GL name is not a live object of its kind;
    // the vertex array's message goes through reportVao.
    bool namesValid(void (*reportVao)(const std::string&));
};

class TriMesh : public MeshInterface {
public:
    explicit TriMesh(bool autoRelease);
    // A triangle copy of a quad mesh: each group of four vertices a, b, c, d
    // becomes a, b, c, c, d, a. Textures are not copied.
    explicit TriMesh(MeshInterface* source);
};

class QuadMesh : public MeshInterface {
public:
    explicit QuadMesh(bool autoRelease);
};
