/*
 * Tests the mesh classes against a live GL context. It covers the vertex array, vertex buffer and
 * index buffer each mesh creates and frees, and when clean uploads data (only while dirty and
 * loaded). It also covers how setUpVertexAttributes maps a shader's cached locations onto the
 * 48-byte vertex, the geometry helpers, the texture list and its reference counts, the factory's
 * plane and cube tables, and what render draws and leaves bound. Helpers read GL state directly
 * and restore any binding they change, so they never disturb the bindings under test.
 * CountedTexture and RecordingShader record what a mesh asks of them for later assertions.
 */
#include "ColourShaderSources.h"
#include "GLContext.h"
#include "LogCapture.h"

#include "core/Configuration.h"
#include "core/Transform.h"
#include "core/MatrixStack.h"
#include "rendering/DrawState.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"
#include "rendering/RenderOptions.h"
#include "rendering/Shader.h"
#include "rendering/Texture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Errors = std::vector<std::string>;

// A texture that reads no file: it counts what the mesh asks of it and notes
// its own deletion, so reference drops and their order show.
class CountedTexture : public Texture {
public:
    // NodeResource is named as a virtual base, so this autoRelease decides whether dropping the
    // last reference deletes the texture.
    CountedTexture(bool autoRelease, int id, std::vector<int>* deletions)
        : NodeResource(autoRelease), Texture("counted", false, autoRelease, false), id(id), deletions(deletions) {}
    // Records its id on deletion, so tests see which textures went and in what order; a null list
    // records nothing.
    ~CountedTexture() override {
        if (deletions != nullptr) {
            deletions->push_back(id);
        }
    }

    // Counts before passing on, so tests see how often the mesh loads it even though no file is
    // read.
    void load() override {
        ++loads;
        NodeLoadable::load();
    }
    void unload() override {
        ++unloads;
        NodeLoadable::unload();
    }

    // Read directly by the load and unload test; never reset.
    int loads = 0;
    int unloads = 0;

private:
    int id;
    std::vector<int>* deletions;
};

// Notes what render hands to the shader and what GL state it finds then.
class RecordingShader : public Shader {
public:
    RecordingShader() : NodeResource(true) {}

    // Captures the node and the program and array bound at the moment render cleans the shader,
    // then runs the normal clean.
    void clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* node) override {
        cleanedFor = node;
        glGetIntegerv(GL_CURRENT_PROGRAM, &programDuringClean);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vaoDuringClean);
        Shader::clean(matrixStack, renderOptions, node);
    }

    NodeRenderable* cleanedFor = nullptr;
    GLint programDuringClean = 0;
    GLint vaoDuringClean = 0;
};

// Shows the texture coordinates as red and green and the normal's z as blue.
const char* const uvNormalSource = "#version 150\n"
                                   "in vec3 aVertexPosition;\n"
                                   "in vec3 aVertexNormals;\n"
                                   "in vec2 aVertexUVs;\n"
                                   "out vec4 colour;\n"
                                   "void main() {\n"
                                   "    colour = vec4(aVertexUVs, aVertexNormals.z, 1.0);\n"
                                   "    gl_Position = vec4(aVertexPosition, 1.0);\n"
                                   "}\n";

// Vertex n has position (n, n + 0.25, n + 0.5) and u = n, so copies can be traced.
Vertex numbered(int n) {
    const float f = static_cast<float>(n);
    // White colour, normal (0, 0, 1) and v 0 for every numbered vertex; only position and u vary.
    return Vertex(f, f + 0.25f, f + 0.5f, 1, 1, 1, 1, 0, 0, 1, f, 0);
}

// Binds through GL_COPY_READ_BUFFER and restores the previous binding there, so no binding set by
// the mesh moves; the result stays −1 if GL writes nothing.
GLint bufferSize(GLuint buffer) {
    GLint previous = 0;
    glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &previous);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    GLint size = -1;
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(previous));
    return size;
}

GLint boundInteger(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

void expectVertex(const Vertex& actual, const Vertex& expected) {
    // Order of the 12 floats: position 0–2, colour 3–6, normal 7–9, u and v 10–11; a failure
    // message gives that index.
    const float a[12] = {actual.x,  actual.y,  actual.z,  actual.red, actual.green, actual.blue,
                         actual.alpha, actual.nx, actual.ny, actual.nz, actual.u, actual.v};
    const float e[12] = {expected.x,  expected.y,  expected.z,  expected.red, expected.green, expected.blue,
                         expected.alpha, expected.nx, expected.ny, expected.nz, expected.u, expected.v};
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(a[i], e[i], 1e-5f) << "float " << i;
    }
}

std::vector<std::uint32_t> sequence(std::uint32_t count) {
    // Indices 0 to count − 1 in order, what these meshes read after count pushVertex calls.
    std::vector<std::uint32_t> result(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        result[i] = i;
    }
    return result;
}

class MeshTest : public GLContextTest {
protected:
    MatrixStack stack;
    RenderOptions options;

    // Start-up reads these from the configuration file; unread they are 0,
    // which GL refuses as a filter.
    void SetUp() override {
        GLContextTest::SetUp();
        // Non-zero filters, so every mesh built in a test has values GL accepts.
        orva::config.scaleModeMagDefault = GL_LINEAR;
        orva::config.scaleModeMinDefault = GL_LINEAR_MIPMAP_LINEAR;
    }

    // Loads a shader from the given vertex source and the colour pass-through.
    static void loadShader(Shader& shader, const char* vertexSource) {
        // passColourSource is the fragment stage for every shader built here.
        shader.loadFromSource(vertexSource, passColourSource);
        shader.load();
        // An ASSERT in a helper returns only from the helper; the calling test carries on.
        ASSERT_NE(shader.programId, 0u);
    }

    // A quad over the whole viewport: red bottom left, green bottom right,
    // blue top right, white top left.
    static void fillViewport(MeshInterface& mesh) {
        // Counter-clockwise from the bottom left, so pixel (0, 0) is red and (63, 63) is blue.
        mesh.pushVertex(Vertex(-1, -1, 0, 1, 0, 0, 1));
        mesh.pushVertex(Vertex(1, -1, 0, 0, 1, 0, 1));
        mesh.pushVertex(Vertex(1, 1, 0, 0, 0, 1, 1));
        mesh.pushVertex(Vertex(-1, 1, 0, 1, 1, 1, 1));
    }

    static void clearToBlack() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void expectPixel(int x, int y, const std::array<int, 4>& expected) {
        SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
        const auto actual = pixel(x, y);
        for (int i = 0; i < 4; ++i) {
            // A tolerance of 12 per 0–255 channel allows for colours interpolated at pixel
            // centres.
            EXPECT_NEAR(actual[i], expected[i], 12) << "channel " << i;
        }
    }
};

// Fixture names only, grouping the output; they add nothing to MeshTest.
class MeshGeometryTest : public MeshTest {};
class MeshTextureTest : public MeshTest {};
class MeshAttributeTest : public MeshTest {};
class MeshDrawingTest : public MeshTest {};
class MeshFactoryTest : public MeshTest {};

} // namespace

// ---- GL objects and uploads ----

TEST_F(MeshTest, EveryKindOfMeshStartsLoadedWithItsOwnEmptyBuffers) {
    // Set before any mesh here is built, since each mesh takes its filters from the configuration
    // at construction.
    orva::config.scaleModeMagDefault = GL_NEAREST;
    orva::config.scaleModeMinDefault = GL_LINEAR;
    // Source for the copy case; it is empty, so the copy has nothing to upload.
    QuadMesh source(false);
    const struct {
        const char* kind;
        std::function<MeshInterface*()> make;
        GLenum primitive;
        bool autoRelease;
    } cases[] = {
        {"MeshInterface", [] { return new MeshInterface(GL_LINES, true); }, GL_LINES, true},
        {"TriMesh", [] { return new TriMesh(true); }, GL_TRIANGLES, true},
        {"TriMesh kept", [] { return new TriMesh(false); }, GL_TRIANGLES, false},
        {"TriMesh copy", [&] { return new TriMesh(&source); }, GL_TRIANGLES, false},
        {"QuadMesh", [] { return new QuadMesh(false); }, GL_QUADS, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<MeshInterface> mesh(c.make());
        EXPECT_EQ(mesh->polygonalDrawMode, c.primitive);
        EXPECT_EQ(mesh->autoRelease, c.autoRelease);
        // Construction loads: the names exist at once and nothing is pending.
        EXPECT_TRUE(mesh->loaded);
        EXPECT_FALSE(mesh->dirty);
        EXPECT_EQ(mesh->wrapMode, GL_REPEAT);
        EXPECT_EQ(mesh->scaleModeMag, GL_NEAREST);
        EXPECT_EQ(mesh->scaleModeMin, GL_LINEAR);
        EXPECT_EQ(mesh->drawMode, static_cast<GLenum>(GL_STATIC_DRAW));
        EXPECT_TRUE(glIsVertexArray(mesh->vaoId));
        EXPECT_TRUE(glIsBuffer(mesh->vboId));
        EXPECT_TRUE(glIsBuffer(mesh->iboId));
        EXPECT_NE(mesh->vboId, mesh->iboId);
        // The buffers exist but hold nothing until data is uploaded.
        EXPECT_EQ(bufferSize(mesh->vboId), 0);
        EXPECT_EQ(bufferSize(mesh->iboId), 0);

        // The array itself records the index buffer, so a draw binds one object.
        glBindVertexArray(mesh->vaoId);
        EXPECT_EQ(boundInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(mesh->iboId));
        glBindVertexArray(0);
    }
    // Creating five kinds of mesh left no GL error pending.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshTest, LoadingLeavesTheCallersBindingsAsTheyWere) {
    GLuint vao = 0;
    GLuint indexBuffer = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &indexBuffer);
    glBindVertexArray(vao);
    // The caller's own array and index buffer, which loading must leave bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);

    {
        TriMesh mesh(false);
        fillViewport(mesh);
        // Unload then load makes the mesh create fresh objects and upload, the path that binds
        // buffers.
        mesh.unload();
        mesh.load();
        // The caller's array keeps its own index buffer; the array-buffer
        // binding is no array's state, and the upload leaves it on ours.
        EXPECT_EQ(boundInteger(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(vao));
        EXPECT_EQ(boundInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(indexBuffer));
        // 4 vertices × 48 bytes: the upload happened even though the caller's bindings survived
        // it.
        EXPECT_EQ(bufferSize(mesh.vboId), 4 * 48);
    }
    // Destroying the mesh also leaves the caller's array bound.
    EXPECT_EQ(boundInteger(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(vao));

    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &indexBuffer);
}

TEST_F(MeshTest, UnloadFreesTheNamesAndTheNextLoadUploadsEverythingAgain) {
    TriMesh mesh(false);
    fillViewport(mesh);
    // Uploaded now, so the old names held data when they were freed.
    mesh.clean();
    const GLuint oldNames[3] = {mesh.vaoId, mesh.vboId, mesh.iboId};

    mesh.unload();
    EXPECT_FALSE(mesh.loaded);
    // Unloading marks the mesh dirty, so the next load uploads everything again.
    EXPECT_TRUE(mesh.dirty);
    EXPECT_EQ(mesh.vaoId, 0u);
    EXPECT_EQ(mesh.vboId, 0u);
    EXPECT_EQ(mesh.iboId, 0u);
    EXPECT_FALSE(glIsVertexArray(oldNames[0]));
    EXPECT_FALSE(glIsBuffer(oldNames[1]));
    EXPECT_FALSE(glIsBuffer(oldNames[2]));
    mesh.unload(); // a second unload has nothing left to free
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    mesh.load();
    EXPECT_TRUE(mesh.loaded);
    EXPECT_FALSE(mesh.dirty);
    EXPECT_TRUE(glIsVertexArray(mesh.vaoId));
    EXPECT_EQ(bufferSize(mesh.vboId), 4 * 48);
    // 4 indices of 4 bytes each.
    EXPECT_EQ(bufferSize(mesh.iboId), 4 * 4);

    const GLuint vao = mesh.vaoId;
    mesh.load(); // already loaded: keeps its objects
    EXPECT_EQ(mesh.vaoId, vao);
}

TEST_F(MeshTest, RenderReloadsAnUnloadedMesh) {
    Shader shader;
    loadShader(shader, vertexColourSource);
    TriMesh mesh(false);
    fillViewport(mesh);
    mesh.unload();

    options.shader = &shader;
    // render loads an unloaded mesh itself before drawing; currentVao records the array it bound.
    mesh.render(&stack, &options);
    EXPECT_TRUE(mesh.loaded);
    EXPECT_FALSE(mesh.dirty);
    EXPECT_EQ(options.currentVao, mesh.vaoId);
    EXPECT_EQ(bufferSize(mesh.vboId), 4 * 48);
}

TEST_F(MeshTest, DataReachesTheCardOnlyWhenDirty) {
    TriMesh mesh(false);
    // Writing the vectors directly does not mark the mesh dirty.
    mesh.vertices.assign(3, Vertex());
    mesh.indices = {0, 1, 2};
    mesh.clean();
    EXPECT_EQ(bufferSize(mesh.vboId), 0) << "not marked, so not uploaded";

    // setUV does mark it, so the next clean uploads.
    mesh.setUV(0, 0.5f, 0.5f);
    EXPECT_TRUE(mesh.dirty);
    mesh.clean();
    EXPECT_FALSE(mesh.dirty);
    EXPECT_EQ(bufferSize(mesh.vboId), 3 * 48);
    EXPECT_EQ(bufferSize(mesh.iboId), 3 * 4);

    // The uploaded bytes are the vertices as stored.
    std::vector<Vertex> onCard(3);
    // Reading back 48 bytes per vertex and comparing field by field shows the buffer holds the
    // Vertex values as stored.
    glBindBuffer(GL_COPY_READ_BUFFER, mesh.vboId);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, 3 * 48, onCard.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    expectVertex(onCard[0], mesh.vertices[0]);
}

TEST_F(MeshTest, CleanWhileUnloadedKeepsTheDataForTheNextLoad) {
    TriMesh mesh(false);
    mesh.unload();
    fillViewport(mesh);
    // clean on an unloaded mesh uploads nothing, raises no GL error and keeps dirty set.
    mesh.clean();
    EXPECT_TRUE(mesh.dirty);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Load then uploads what was pushed while the mesh was unloaded.
    mesh.load();
    EXPECT_EQ(bufferSize(mesh.vboId), 4 * 48);
    EXPECT_EQ(bufferSize(mesh.iboId), 4 * 4);
}

TEST_F(MeshTest, DestructionDeletesTheGLObjects) {
    for (const bool unloadFirst : {false, true}) {
        SCOPED_TRACE(unloadFirst ? "unloaded" : "loaded");
        LogCapture log;
        auto* mesh = new QuadMesh(false);
        const GLuint names[3] = {mesh->vaoId, mesh->vboId, mesh->iboId};
        if (unloadFirst) {
            mesh->unload();
        }
        delete mesh;
        EXPECT_FALSE(glIsVertexArray(names[0]));
        EXPECT_FALSE(glIsBuffer(names[1]));
        EXPECT_FALSE(glIsBuffer(names[2]));
        // No error is logged, even for a mesh whose names unload had already freed.
        EXPECT_TRUE(log.entries().empty());
    }
}

// A name deleted behind the mesh's back may be handed to someone else: render
// and destruction report it and leave every GL object and texture alone.
TEST_F(MeshTest, AStaleNameIsReportedAndNothingIsTouched) {
    Shader shader;
    loadShader(shader, vertexColourSource);
    const struct {
        const char* message;
        int stale; // 0 the array, 1 the vertex buffer, 2 the index buffer
    } cases[] = {{"Mesh VAO is invalid", 0}, {"Mesh VBO is invalid", 1}, {"Mesh IBO is invalid", 2}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        LogCapture log;
        Log::throwOnError = false;
        CountedTexture texture(false, 0, nullptr);
        auto* mesh = new QuadMesh(false);
        fillViewport(*mesh);
        // Attributes are set while all names are valid, so only the deletion below makes one
        // stale.
        mesh->setUpVertexAttributes(&shader);
        mesh->pushTexture(&texture);
        GLuint names[3] = {mesh->vaoId, mesh->vboId, mesh->iboId};
        if (c.stale == 0) {
            glDeleteVertexArrays(1, &names[0]);
        } else {
            glDeleteBuffers(1, &names[c.stale]);
        }

        clearToBlack();
        RenderOptions renderOptions;
        renderOptions.shader = &shader;
        // Render checks its names first: it logs, binds no array and draws nothing.
        mesh->render(&stack, &renderOptions);
        EXPECT_EQ(log.texts(Log::Level::Error), Errors{c.message});
        EXPECT_EQ(renderOptions.currentVao, 0u);
        expectPixel(32, 32, {0, 0, 0, 255});

        log.clear();
        delete mesh;
        // Destruction logs the same message and releases no texture, so the texture keeps its
        // count of 1.
        EXPECT_EQ(log.texts(Log::Level::Error), Errors{c.message});
        EXPECT_EQ(texture.referenceCount, 1);
        for (int i = 0; i < 3; ++i) {
            if (i == c.stale) {
                continue;
            }
            // Every name still valid was left alive by the mesh.
            EXPECT_TRUE(i == 0 ? glIsVertexArray(names[i]) : glIsBuffer(names[i])) << "name " << i << " was deleted";
        }
        // The mesh left its live names behind; deleting all three here also passes the stale one,
        // which GL ignores as an unused name.
        glDeleteVertexArrays(1, &names[0]);
        glDeleteBuffers(2, &names[1]);
    }
}

TEST_F(MeshTest, RenderWithoutAShaderReportsItAndDrawsNothing) {
    LogCapture log;
    Log::throwOnError = false;
    TriMesh mesh(false);
    fillViewport(mesh);
    clearToBlack();

    mesh.render(&stack, &options);
    EXPECT_EQ(log.texts(Log::Level::Error), Errors{"Mesh has no shader"});
    // No array bound and no program made current.
    EXPECT_EQ(options.currentVao, 0u);
    EXPECT_EQ(boundInteger(GL_CURRENT_PROGRAM), 0);
    expectPixel(32, 32, {0, 0, 0, 255});
}

TEST_F(MeshTest, AnInvisibleMeshDoesNothing) {
    LogCapture log;
    Log::throwOnError = false;
    TriMesh mesh(false);
    fillViewport(mesh);
    mesh.unload();
    mesh.setVisible(false);

    mesh.render(&stack, &options); // no shader either: not even that is checked
    EXPECT_TRUE(log.entries().empty());
    // An invisible mesh is not even reloaded.
    EXPECT_FALSE(mesh.loaded);
    EXPECT_EQ(options.currentVao, 0u);
}

// ---- vertex attributes ----

TEST_F(MeshAttributeTest, LocationMinusOneIsSkipped) {
    TriMesh mesh(false);
    GLuint otherVao = 0;
    glGenVertexArrays(1, &otherVao);
    glBindVertexArray(otherVao);
    // Array-buffer binding at zero, so any rebind made by the call would show.
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Location −1 means the shader has no such attribute: the call returns without binding or
    // enabling anything.
    orva::configureVertexAttribute(-1, 3, 0, mesh.vaoId, mesh.vboId, 48);
    EXPECT_EQ(boundInteger(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(otherVao));
    EXPECT_EQ(boundInteger(GL_ARRAY_BUFFER_BINDING), 0);
    glBindVertexArray(mesh.vaoId);
    GLint maxAttributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes);
    // Every attribute of the mesh's array stays disabled.
    for (GLint i = 0; i < maxAttributes; ++i) {
        GLint enabled = -1;
        glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, GL_FALSE) << "attribute " << i;
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &otherVao);
}

TEST_F(MeshAttributeTest, EachShaderAttributeReadsItsPartOfTheVertex) {
    Shader shader; // only its cached locations matter here
    shader.aVertexPositionLocation = 2;
    shader.aVertexColorLocation = 0;
    // −1: the shader has no normals input, so no location receives them.
    shader.aVertexNormalsLocation = -1;
    shader.aVertexUVsLocation = 5;
    TriMesh mesh(false);
    GLuint otherVao = 0;
    glGenVertexArrays(1, &otherVao);
    glBindVertexArray(otherVao);

    mesh.setUpVertexAttributes(&shader);
    // The caller's array stays bound, but the array-buffer binding is left on the mesh's buffer,
    // as that binding belongs to no array.
    EXPECT_EQ(boundInteger(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(otherVao));
    EXPECT_EQ(boundInteger(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(mesh.vboId));

    const struct {
        GLuint location;
        GLint size;
        std::uintptr_t offset;
    } cases[] = {{2, 3, 0}, {0, 4, 12}, {5, 2, 40}};
    glBindVertexArray(mesh.vaoId);
    for (const auto& c : cases) {
        SCOPED_TRACE("location " + std::to_string(c.location));
        GLint enabled = 0, size = 0, stride = 0, type = 0, normalised = -1, buffer = 0;
        glGetVertexAttribiv(c.location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(c.location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(c.location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(c.location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(c.location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalised);
        glGetVertexAttribiv(c.location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(c.location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(enabled, GL_TRUE);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(stride, 48);
        EXPECT_EQ(type, GL_FLOAT);
        EXPECT_EQ(normalised, GL_FALSE);
        EXPECT_EQ(buffer, static_cast<GLint>(mesh.vboId));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer), c.offset);
    }
    // 1, 3 and 4 were never named by the shader, so they stay disabled.
    for (const GLuint unused : {1u, 3u, 4u}) {
        GLint enabled = -1;
        glGetVertexAttribiv(unused, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, GL_FALSE) << "location " << unused;
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &otherVao);
}

// ---- geometry ----

TEST_F(MeshGeometryTest, BoundingBoxOfAnEmptyMeshIsTheSentinels) {
    TriMesh mesh(false);
    const orva::Box box = mesh.calcBoundingBox();
    EXPECT_EQ(box.name, "UNNAMED");
    EXPECT_FLOAT_EQ(box.x, 99999.0f);
    EXPECT_FLOAT_EQ(box.y, 99999.0f);
    EXPECT_FLOAT_EQ(box.z, 99999.0f);
    // The minimum starts at 99999 and the maximum at −99999, so with no vertices width = −99999 −
    // 99999 = −199998.
    EXPECT_FLOAT_EQ(box.width, -199998.0f);
    EXPECT_FLOAT_EQ(box.height, -199998.0f);
    EXPECT_FLOAT_EQ(box.depth, -199998.0f);
}

TEST_F(MeshGeometryTest, BoundingBoxSpansTheVertexPositions) {
    TriMesh mesh(false);
    mesh.pushVertex(Vertex(-2.0f, 1.0f, 0.5f, 0, 0, 0, 1));
    mesh.pushVertex(Vertex(3.0f, 1.0f, -5.0f, 0, 0, 0, 1));
    mesh.pushVertex(Vertex(0.0f, 1.0f, 0.0f, 0, 0, 0, 1));
    const orva::Box box = mesh.calcBoundingBox();
    EXPECT_FLOAT_EQ(box.x, -2.0f);
    EXPECT_FLOAT_EQ(box.y, 1.0f);
    EXPECT_FLOAT_EQ(box.z, -5.0f);
    // x from −2 to 3 spans 5; equal y values give height 0; z from −5 to 0.5 spans 5.5.
    EXPECT_FLOAT_EQ(box.width, 5.0f);
    EXPECT_FLOAT_EQ(box.height, 0.0f);
    EXPECT_FLOAT_EQ(box.depth, 5.5f);
}

TEST_F(MeshGeometryTest, InsertVerticesOffsetsTheIncomingIndices) {
    CountedTexture texture(false, 1, nullptr);
    QuadMesh mesh(false);
    QuadMesh other(false);
    for (int i = 0; i < 4; ++i) {
        mesh.pushVertex(numbered(i));
        other.pushVertex(numbered(10 + i));
    }
    other.pushTexture(&texture);
    // Cleaned so that dirty afterwards comes from insertVertices.
    mesh.clean();

    // other's indices 0–3 arrive as 4–7, offset by the four vertices already there.
    mesh.insertVertices(&other);
    EXPECT_TRUE(mesh.dirty);
    ASSERT_EQ(mesh.vertices.size(), 8u);
    EXPECT_EQ(mesh.indices, sequence(8));
    for (int i = 0; i < 4; ++i) {
        expectVertex(mesh.vertices[4 + i], numbered(10 + i));
    }
    // Textures are not carried over, and other keeps its own vertices and indices.
    EXPECT_TRUE(mesh.textures.empty());
    EXPECT_EQ(other.vertices.size(), 4u);
    EXPECT_EQ(other.indices, sequence(4));
}

TEST_F(MeshGeometryTest, AMeshCanBeInsertedIntoItself) {
    QuadMesh mesh(false);
    for (int i = 0; i < 4; ++i) {
        mesh.pushVertex(numbered(i));
    }
    // Inserting itself appends a single copy of the first four vertices, not of the vector as it
    // grows.
    mesh.insertVertices(&mesh);
    ASSERT_EQ(mesh.vertices.size(), 8u);
    EXPECT_EQ(mesh.indices, sequence(8));
    for (int i = 0; i < 8; ++i) {
        expectVertex(mesh.vertices[i], numbered(i % 4));
    }
}

TEST_F(MeshGeometryTest, TriangleCopySplitsEachQuadIntoTwoTriangles) {
    CountedTexture texture(false, 1, nullptr);
    QuadMesh source(false);
    for (int i = 0; i < 8; ++i) {
        source.pushVertex(numbered(i));
    }
    std::reverse(source.indices.begin(), source.indices.end()); // ignored by the copy
    source.pushTexture(&texture);

    TriMesh copy(&source);
    EXPECT_EQ(copy.polygonalDrawMode, static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_FALSE(copy.autoRelease);
    EXPECT_TRUE(copy.textures.empty());
    // Each quad a, b, c, d becomes triangles a b c and c d a: vertices 0 1 2 2 3 0, then 4 5 6 6 7
    // 4.
    const int order[] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
    ASSERT_EQ(copy.vertices.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        expectVertex(copy.vertices[i], numbered(order[i]));
    }
    EXPECT_EQ(copy.indices, sequence(12));
    EXPECT_FALSE(copy.dirty);
    // The copy is built loaded and uploaded: 12 vertices × 48 bytes.
    EXPECT_EQ(bufferSize(copy.vboId), 12 * 48);
    // The copy takes no texture and so no reference.
    EXPECT_EQ(texture.referenceCount, 1);
}

TEST_F(MeshGeometryTest, TriangleCopyRejectsAPartialGroup) {
    // Any count that is not a multiple of four throws std::out_of_range.
    for (const int count : {1, 2, 3, 5, 7}) {
        SCOPED_TRACE(std::to_string(count) + " vertices");
        QuadMesh source(false);
        for (int i = 0; i < count; ++i) {
            source.pushVertex(numbered(i));
        }
        EXPECT_THROW(TriMesh copy(&source), std::out_of_range);
    }
    // Zero vertices is a whole number of quads and copies to an empty mesh.
    QuadMesh empty(false);
    TriMesh copy(&empty);
    EXPECT_TRUE(copy.vertices.empty());
    EXPECT_TRUE(copy.indices.empty());
}

TEST_F(MeshGeometryTest, ApplyTransformationMovesPositionsOnly) {
    QuadMesh mesh(false);
    mesh.pushVertex(Vertex(1, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f, 0, 1, 0, 0.25f, 0.75f));
    mesh.pushVertex(Vertex(0, 2, -1, 1, 1, 1, 1, 1, 0, 0, 1, 1));
    // Cleaned so that dirty afterwards comes from applyTransformation.
    mesh.clean();
    {
        Transform t;
        t.translate(10, 20, 30);
        t.rotate(90, 0, 0, 1);
        t.scale(2, 2, 2);
        // Vertex 0 (1, 0, 0) scales to (2, 0, 0), turns to (0, 2, 0) and moves to (10, 22, 30);
        // vertex 1 (0, 2, −1) becomes (0, 4, −2), then (−4, 0, −2), then (6, 20, 28).
        mesh.applyTransformation(&t);
    }
    Transform::releaseIndicator();

    // Colour, normal and UV stay as given.
    EXPECT_TRUE(mesh.dirty);
    // Scaled by 2, turned a quarter about z (x -> y, y -> -x), then moved.
    expectVertex(mesh.vertices[0], Vertex(10, 22, 30, 0.1f, 0.2f, 0.3f, 0.4f, 0, 1, 0, 0.25f, 0.75f));
    expectVertex(mesh.vertices[1], Vertex(6, 20, 28, 1, 1, 1, 1, 1, 0, 0, 1, 1));
}

TEST_F(MeshGeometryTest, SettersRejectAnIndexOutsideTheVertices) {
    QuadMesh mesh(false);
    mesh.pushVertex(numbered(0));
    mesh.clean();
    // Index 1 with one vertex: both setters throw and the vertex is untouched.
    EXPECT_THROW(mesh.setNormal(1, 1, 1, 1), std::out_of_range);
    EXPECT_THROW(mesh.setUV(1, 1, 1), std::out_of_range);
    expectVertex(mesh.vertices[0], numbered(0));

    mesh.setNormal(0, 0.5f, -0.5f, 0.25f);
    mesh.setUV(0, 0.125f, 0.875f);
    // A valid set marks the mesh dirty.
    EXPECT_TRUE(mesh.dirty);
    Vertex expected = numbered(0);
    expected.nx = 0.5f, expected.ny = -0.5f, expected.nz = 0.25f, expected.u = 0.125f, expected.v = 0.875f;
    expectVertex(mesh.vertices[0], expected);
}

// ---- textures ----

TEST_F(MeshTextureTest, PopTextureDropsEveryReferenceLastFirst) {
    std::vector<int> deletions;
    QuadMesh mesh(false);
    for (int id = 1; id <= 3; ++id) {
        // Auto-release textures whose only holder is the mesh.
        mesh.pushTexture(new CountedTexture(true, id, &deletions));
        EXPECT_EQ(mesh.textures.back()->referenceCount, 1);
    }
    // One call empties the whole list, releasing from the back: 3, then 2, then 1.
    mesh.popTexture();
    EXPECT_TRUE(mesh.textures.empty());
    EXPECT_EQ(deletions, (std::vector<int>{3, 2, 1}));

    mesh.popTexture(); // nothing left: nothing happens
    EXPECT_EQ(deletions.size(), 3u);
}

TEST_F(MeshTextureTest, ATextureHeldElsewhereSurvivesTheMesh) {
    std::vector<int> deletions;
    // Not auto-release: the mesh never deletes it, and it leaves with count 0.
    CountedTexture kept(false, 1, &deletions);
    auto* shared = new CountedTexture(true, 2, &deletions);
    shared->incrementReferenceCount(); // another holder
    {
        QuadMesh mesh(false);
        mesh.pushTexture(&kept);
        mesh.pushTexture(shared);
        EXPECT_EQ(shared->referenceCount, 2);
    }
    // The mesh gave back one reference each; kept is at 0 but alive, and shared still has its
    // other holder.
    EXPECT_EQ(kept.referenceCount, 0);
    EXPECT_EQ(shared->referenceCount, 1);
    EXPECT_TRUE(deletions.empty());
    // The last holder's release deletes the auto-release texture.
    shared->decrementAndDelete();
    EXPECT_EQ(deletions, std::vector<int>{2});
}

TEST_F(MeshTextureTest, RemoveTextureAtKeepsTheOrderOfTheRest) {
    std::vector<int> deletions;
    CountedTexture first(false, 1, &deletions);
    CountedTexture last(false, 3, &deletions);
    QuadMesh mesh(false);
    mesh.pushTexture(&first);
    mesh.pushTexture(new CountedTexture(true, 2, &deletions));
    mesh.pushTexture(&last);

    // Index 3 of three textures throws and leaves the list as it was.
    EXPECT_THROW(mesh.removeTextureAt(3), std::out_of_range);
    EXPECT_EQ(mesh.textures.size(), 3u);

    // Removing the middle, auto-release texture deletes it and closes the gap.
    mesh.removeTextureAt(1);
    EXPECT_EQ(deletions, std::vector<int>{2});
    EXPECT_EQ(mesh.textures, (std::vector<Texture*>{&first, &last}));
    mesh.removeTextureAt(0);
    // A non-auto-release texture at zero stays alive.
    EXPECT_EQ(first.referenceCount, 0);
    EXPECT_EQ(mesh.textures, std::vector<Texture*>{&last});
}

TEST_F(MeshTextureTest, LoadAndUnloadReachTheTextures) {
    CountedTexture texture(false, 1, nullptr);
    QuadMesh mesh(false);
    mesh.pushTexture(&texture);
    EXPECT_EQ(texture.loads, 0) << "pushing does not load";

    // Unload reaches the texture even though it was never loaded.
    mesh.unload();
    EXPECT_EQ(texture.unloads, 1);
    mesh.load();
    EXPECT_EQ(texture.loads, 1);
    // A second load of a loaded mesh does not reach the texture.
    mesh.load();
    EXPECT_EQ(texture.loads, 1);
}

// ---- factory ----

TEST_F(MeshFactoryTest, PlaneFollowsItsTable) {
    // Half-extents 2 and 0.5: corners at x ±2 and y ±0.5, starting top left and going clockwise,
    // with v 0 on the top edge.
    std::unique_ptr<QuadMesh> plane(MeshFactory::getPlaneMesh(2.0f, 0.5f, false));
    EXPECT_FALSE(plane->autoRelease);
    EXPECT_EQ(plane->polygonalDrawMode, static_cast<GLenum>(GL_QUADS));
    const Vertex expected[] = {
        {-2.0f, 0.5f, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0},
        {2.0f, 0.5f, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0},
        {2.0f, -0.5f, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1},
        {-2.0f, -0.5f, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1},
    };
    ASSERT_EQ(plane->vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        expectVertex(plane->vertices[i], expected[i]);
    }
    EXPECT_EQ(plane->indices, sequence(4));

    // Only the last argument sets auto-release.
    std::unique_ptr<QuadMesh> released(MeshFactory::getPlaneMesh(1.0f, 1.0f, true));
    EXPECT_TRUE(released->autoRelease);
}

TEST_F(MeshFactoryTest, CubeFollowsItsTable) {
    const float h = 1.5f;
    // Cubes are auto-release; h is the half-edge, so corners sit at ±1.5.
    std::unique_ptr<QuadMesh> cube(MeshFactory::getCubeMesh(h));
    EXPECT_TRUE(cube->autoRelease);
    EXPECT_EQ(cube->polygonalDrawMode, static_cast<GLenum>(GL_QUADS));
    const struct {
        float nx, ny, nz;
        float corners[4][3];
    } faces[] = {
        {0, 1, 0, {{-h, h, h}, {-h, h, -h}, {h, h, -h}, {h, h, h}}},
        {0, -1, 0, {{-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}}},
        {0, 0, 1, {{-h, h, h}, {h, h, h}, {h, -h, h}, {-h, -h, h}}},
        {0, 0, -1, {{h, h, -h}, {-h, h, -h}, {-h, -h, -h}, {h, -h, -h}}},
        {-1, 0, 0, {{-h, h, -h}, {-h, h, h}, {-h, -h, h}, {-h, -h, -h}}},
        {1, 0, 0, {{h, h, h}, {h, h, -h}, {h, -h, -h}, {h, -h, h}}},
    };
    // Every face uses the same UVs, corner by corner in its listed order.
    const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    ASSERT_EQ(cube->vertices.size(), 24u);
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE("vertex " + std::to_string(f * 4 + k));
            const auto& p = faces[f].corners[k];
            expectVertex(cube->vertices[f * 4 + k], Vertex(p[0], p[1], p[2], 1, 1, 1, 1, faces[f].nx, faces[f].ny,
                                                           faces[f].nz, uvs[k][0], uvs[k][1]));
        }
    }
    EXPECT_EQ(cube->indices, sequence(24));
}

// ---- drawing ----

TEST_F(MeshDrawingTest, VertexColoursReachTheirCorners) {
    Shader shader;
    loadShader(shader, vertexColourSource);
    QuadMesh quads(false);
    fillViewport(quads);
    quads.clean();
    // Triangle copy of the cleaned quads, so both draw the same four corners.
    TriMesh triangles(&quads);
    const struct {
        const char* kind;
        MeshInterface* mesh;
    } cases[] = {{"quads", &quads}, {"triangle copy", &triangles}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each mesh's own array needs the shader's attribute locations before it draws.
        c.mesh->setUpVertexAttributes(&shader);
        clearToBlack();
        options.shader = &shader;
        c.mesh->render(&stack, &options);
        // Corner pixels from (0, 0) red at the bottom left round to (0, 63) white at the top left,
        // as fillViewport places them.
        expectPixel(0, 0, {255, 0, 0, 255});
        expectPixel(63, 0, {0, 255, 0, 255});
        expectPixel(63, 63, {0, 0, 255, 255});
        expectPixel(0, 63, {255, 255, 255, 255});
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshDrawingTest, ANewMeshDrawsOnlyOnceItHasData) {
    Shader shader;
    loadShader(shader, vertexColourSource);
    TriMesh mesh(false);
    mesh.setUpVertexAttributes(&shader);
    options.shader = &shader;

    clearToBlack();
    // No vertices: render draws nothing.
    mesh.render(&stack, &options);
    expectPixel(32, 32, {0, 0, 0, 255});

    // One triangle from (−1, −1) with legs of length 4 covers the whole viewport, so the centre
    // turns yellow.
    mesh.pushVertex(Vertex(-1, -1, 0, 1, 1, 0, 1));
    mesh.pushVertex(Vertex(3, -1, 0, 1, 1, 0, 1));
    mesh.pushVertex(Vertex(-1, 3, 0, 1, 1, 0, 1));
    // pushVertex marked the mesh dirty, so render uploads before it draws.
    mesh.render(&stack, &options);
    EXPECT_FALSE(mesh.dirty);
    EXPECT_EQ(bufferSize(mesh.vboId), 3 * 48);
    expectPixel(32, 32, {255, 255, 0, 255});
}

TEST_F(MeshDrawingTest, PlaneShowsItsTextureCoordinatesAndNormal) {
    Shader shader;
    loadShader(shader, uvNormalSource);
    // The shader reads no colour, so its colour location is −1 and setUpVertexAttributes skips it.
    ASSERT_EQ(shader.aVertexColorLocation, -1);
    std::unique_ptr<QuadMesh> plane(MeshFactory::getPlaneMesh(1.0f, 1.0f, false));
    plane->setUpVertexAttributes(&shader);
    clearToBlack();
    options.shader = &shader;
    // Red is u, green is v and blue is the normal's z of 1: the top left (0, 63) has u 0 and v 0
    // and shows blue only, while the bottom right (63, 0) has u 1 and v 1 and shows white.
    plane->render(&stack, &options);
    // v = 0 is the top edge.
    expectPixel(0, 63, {0, 0, 255, 255});
    expectPixel(63, 63, {255, 0, 255, 255});
    expectPixel(63, 0, {255, 255, 255, 255});
    expectPixel(0, 0, {0, 255, 255, 255});
}

// The mesh's array stays bound after the draw: the next draw of the same mesh
// needs no bind, and everything else binds its own.
TEST_F(MeshDrawingTest, RenderBindsItsObjectsForTheShaderAndSetsTheTextureFilters) {
    RecordingShader shader;
    loadShader(shader, vertexColourSource);
    QuadMesh mesh(false);
    fillViewport(mesh);
    mesh.setUpVertexAttributes(&shader);
    // Non-default wrap and filters, so their arrival on the bound texture shows.
    mesh.wrapMode = GL_CLAMP_TO_EDGE;
    mesh.scaleModeMag = GL_NEAREST;
    mesh.scaleModeMin = GL_NEAREST_MIPMAP_NEAREST;

    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The mesh has no texture of its own, so render sets these parameters on the one the test
    // binds here.
    glBindTexture(GL_TEXTURE_2D, texture);
    GLuint callersVao = 0;
    glGenVertexArrays(1, &callersVao);
    // A caller's array, which render must replace with the mesh's own.
    glBindVertexArray(callersVao);
    DrawState::reset();

    options.shader = &shader;
    mesh.render(&stack, &options);
    EXPECT_EQ(shader.cleanedFor, static_cast<NodeRenderable*>(&mesh));
    EXPECT_EQ(shader.programDuringClean, static_cast<GLint>(shader.programId));
    // The shader's program is current and the mesh's array bound by the time the shader is
    // cleaned.
    EXPECT_EQ(shader.vaoDuringClean, static_cast<GLint>(mesh.vaoId));
    EXPECT_EQ(options.currentVao, mesh.vaoId);
    EXPECT_EQ(options.currentProgram, shader.programId);
    // The mesh's array stays bound after render, and the options record it and the program.
    EXPECT_EQ(boundInteger(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(mesh.vaoId));

    const struct {
        GLenum parameter;
        GLint value;
    } cases[] = {{GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                 {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
                 {GL_TEXTURE_MAG_FILTER, GL_NEAREST},
                 {GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST}};
    for (const auto& c : cases) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, c.parameter, &value);
        EXPECT_EQ(value, c.value) << "parameter 0x" << std::hex << c.parameter;
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &callersVao);
    glDeleteTextures(1, &texture);
}
