/*
 * Checks that OBJ text written under a scratch asset layout becomes triangle meshes, one per
 * shape, with a vertex for each distinct corner, white colours, fan-split faces and flipped
 * texture v. loadObj writes a file under assets/meshes and takes ownership of the raw TriMesh
 * pointers orva::loadMeshesFromObj returns. Other tests weigh the estimate readObjFile makes
 * before parsing against what parseObj builds. Death tests check that unreadable, empty or
 * out-of-range files end the process with code 1 and a message naming the file. The AssetMesh
 * tests cover the cube used without a src, reading from the meshes folder, load and unload
 * bookkeeping, GL cleanup on deletion, and one drawn pixel.
 */
#include "AssetFolders.h"
#include "ColourShaderSources.h"
#include "FailingOpen.h"
#include "FailingRead.h"
#include "GLContext.h"
#include "JsonText.h"
#include "LogCapture.h"
#include "ScratchDir.h"

#include "assets/AssetMesh.h"
#include "assets/ObjLoader.h"
#include "core/Configuration.h"
#include "core/FileUtils.h"
#include "core/MatrixStack.h"
#include "rendering/MeshInterface.h"
#include "rendering/RenderOptions.h"
#include "rendering/Shader.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <gmock/gmock.h>
#include <json/reader.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Errors = std::vector<std::string>;
using Indices = std::vector<std::uint32_t>;

// What a vertex should hold apart from its colour, which is always white.
struct Expected {
    // Position of the vertex.
    float x, y, z;
    // Normal; the cases expect 0 0 0 where the file gives no vn.
    float nx, ny, nz;
    // Texture coordinate after the flip the cases expect: a file's t is read as 1 - t, so vt 0.25
    // 0.75 is expected as u 0.25, v 0.25.
    float u, v;
};

// Compares vertex by vertex. The ASSERT on the sizes returns from this helper only, so indexing
// below never runs past either vector.
void expectVertices(const std::vector<Vertex>& actual, const std::vector<Expected>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Names the vertex index in any failure that follows.
        SCOPED_TRACE("vertex " + std::to_string(i));
        const Vertex& a = actual[i];
        const Expected& e = expected[i];
        // Every fixture value is exact in binary, so the floats must match exactly.
        EXPECT_EQ(a.x, e.x);
        EXPECT_EQ(a.y, e.y);
        EXPECT_EQ(a.z, e.z);
        // Colour is expected white whatever material the file names.
        EXPECT_EQ(a.red, 1.0f);
        EXPECT_EQ(a.green, 1.0f);
        EXPECT_EQ(a.blue, 1.0f);
        EXPECT_EQ(a.alpha, 1.0f);
        EXPECT_EQ(a.nx, e.nx);
        EXPECT_EQ(a.ny, e.ny);
        EXPECT_EQ(a.nz, e.nz);
        EXPECT_EQ(a.u, e.u);
        EXPECT_EQ(a.v, e.v);
    }
}

// Returns the size of the buffer's data store, or -1 if the query writes nothing, so a failed
// query cannot pass as the 0 expected of an empty buffer.
GLint bufferSize(GLuint buffer) {
    // Binds to the copy-read target, not the array or element target, and unbinds afterwards.
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    GLint size = -1;
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return size;
}

// Two objects; the second uses one of its triangles twice, turned round.
// The material would paint everything red if materials were applied.
const char* const twoObjects = "mtllib red.mtl\n"
                               "o first\n"
                               "v 0 0 0\n"
                               "v 1 0 0\n"
                               "v 0 1 0\n"
                               "usemtl red\n"
                               "f 1 2 3\n"
                               "o second\n"
                               "v 2 0 0\n"
                               "v 2 1 0\n"
                               "v 2 0 1\n"
                               "f 4 5 6\n"
                               "f 6 5 4\n";

// Written as red.mtl by the tests that load twoObjects, so its mtllib line finds a file. Kd 1 0 0
// is a red diffuse colour that the vertices must not take.
const char* const redMaterial = "newmtl red\nKd 1 0 0\n";

// A trapezoid whose 1-3 diagonal is the shorter, so the split is 1-2-3 and 1-3-4.
const char* const quad = "v 0 0 0\n"
                         "v 2 0 0\n"
                         "v 2 1 0\n"
                         "v -5 1 0\n"
                         "f 1 2 3 4\n";

// Position 3 appears with texture coordinates 3 and then 1: two vertices.
const char* const sharedPosition = "v 0 0 0\n"
                                   "v 1 0 0\n"
                                   "v 0 1 0\n"
                                   "v 1 1 0\n"
                                   "vt 0.25 0.75\n"
                                   "vt 0.5 0\n"
                                   "vt 1 1\n"
                                   "vn 0 0 1\n"
                                   "f 1/1/1 2/2/1 3/3/1\n"
                                   "f 3/1/1 2/2/1 4/3/1\n";

// Three positions with two texture coordinates and no normals; corners 1 and 3 both use vt 1 but
// differ in position, so they stay two vertices.
const char* const textureCoordinatesOnly = "v 0 0 0\n"
                                           "v 1 0 0\n"
                                           "v 0 1 0\n"
                                           "vt 0.25 0.75\n"
                                           "vt 1 0.5\n"
                                           "f 1/1 2/2 3/1\n";

// The v//vn form: normals without texture coordinates. Corners 1 and 3 share normal 1, corner 2
// uses 0 -1 0.
const char* const normalsOnly = "v 0 0 0\n"
                                "v 1 0 0\n"
                                "v 0 1 0\n"
                                "vn 0 0 1\n"
                                "vn 0 -1 0\n"
                                "f 1//1 2//2 3//1\n";

// One triangle over the whole 64 x 64 viewport, in clip coordinates.
const char* const screenTriangle = "v -1 -1 0\n"
                                   "v 3 -1 0\n"
                                   "v -1 3 0\n"
                                   "f 1 2 3\n";

// A convex face of the most corners a face may have.
std::string roundFace() {
    std::string polygon;
    std::string face = "f";
    for (std::size_t i = 0; i < orva::maxFaceCorners; ++i) {
        // 6.283185307179586 is 2π, so corner i lies at angle i / maxFaceCorners of a full turn on
        // the unit circle, at z 0.
        const double angle = 6.283185307179586 * static_cast<double>(i) / orva::maxFaceCorners;
        polygon += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
        // OBJ indices count from 1, so the face names corners 1 through maxFaceCorners in order
        // round the circle.
        face += " " + std::to_string(i + 1);
    }
    return polygon + face + "\n";
}

// Fixture with a GL context, so meshes can create their GL names as they are built.
class ObjMeshTest : public GLContextTest {
protected:
    // Where each test writes its OBJ and material files, by paths such as assets/meshes/x.obj.
    AssetFolders folders;

    // Writes the file under assets/meshes and reads it back as owned meshes.
    std::vector<std::unique_ptr<TriMesh>> loadObj(const std::string& name, const std::string& text,
                                                  bool autoRelease = false) {
        // Reusing a name across cases overwrites the earlier file.
        folders.write("assets/meshes/" + name, text);
        std::vector<std::unique_ptr<TriMesh>> owned;
        // Each raw pointer is wrapped at once, so the meshes are deleted even when a later ASSERT
        // ends the test early.
        for (TriMesh* mesh : orva::loadMeshesFromObj("assets/meshes/" + name, autoRelease)) {
            owned.emplace_back(mesh);
        }
        return owned;
    }
};

// A second name for the same setup, grouping the AssetMesh tests.
class ObjMeshAssetTest : public ObjMeshTest {};

} // namespace

// ---- OBJ to meshes ----

TEST_F(ObjMeshTest, EachShapeBecomesOneMeshWithAVertexPerDistinctCorner) {
    // Written once for every case; only twoObjects names it.
    folders.write("red.mtl", redMaterial);
    const struct {
        const char* what;
        const char* text;
        std::vector<std::vector<Expected>> vertices; // per mesh
        std::vector<Indices> indices;
    } cases[] = {
        {"two objects, each counted from 0, materials ignored",
         twoObjects,
         {{{0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}},
          {{2, 0, 0, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0, 0, 0}, {2, 0, 1, 0, 0, 0, 0, 0}}},
         {{0, 1, 2}, {0, 1, 2, 2, 1, 0}}},
        {"a quad face arrives as two triangles",
         quad,
         {{{0, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0, 0, 0}, {-5, 1, 0, 0, 0, 0, 0, 0}}},
         {{0, 1, 2, 0, 2, 3}}},
        {"one position with two texture coordinates is two vertices; t flips to v",
         sharedPosition,
         {{{0, 0, 0, 0, 0, 1, 0.25f, 0.25f},
           {1, 0, 0, 0, 0, 1, 0.5f, 1},
           {0, 1, 0, 0, 0, 1, 1, 0},
           {0, 1, 0, 0, 0, 1, 0.25f, 0.25f},
           {1, 1, 0, 0, 0, 1, 1, 0}}},
         {{0, 1, 2, 3, 1, 4}}},
        {"no normals: zero normals",
         textureCoordinatesOnly,
         {{{0, 0, 0, 0, 0, 0, 0.25f, 0.25f}, {1, 0, 0, 0, 0, 0, 1, 0.5f}, {0, 1, 0, 0, 0, 0, 0.25f, 0.25f}}},
         {{0, 1, 2}}},
        {"no texture coordinates: (0, 0)",
         normalsOnly,
         {{{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, -1, 0, 0, 0}, {0, 1, 0, 0, 0, 1, 0, 0}}},
         {{0, 1, 2}}},
    };
    // Each case rewrites case.obj and compares the meshes one by one, in the order the shapes
    // appear.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto meshes = loadObj("case.obj", c.text);
        // For sharedPosition, corners 1/1, 2/2 and 3/3 make vertices 0 to 2. 3/1 is a new
        // position-texture pair, so it becomes vertex 3; 2/2 reuses vertex 1; 4/3 is vertex 4. The
        // indices are 0 1 2 3 1 4.
        ASSERT_EQ(meshes.size(), c.vertices.size());
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            SCOPED_TRACE("mesh " + std::to_string(m));
            expectVertices(meshes[m]->vertices, c.vertices[m]);
            // Indices keep the face's corner order, so the second object's reversed face gives 2 1
            // 0 over the same three vertices.
            EXPECT_EQ(meshes[m]->indices, c.indices[m]);
        }
    }
}

TEST_F(ObjMeshTest, NewMeshesAreTriangleMeshesWaitingForTheirUpload) {
    // The flag is passed through to every mesh of the file unchanged.
    for (const bool autoRelease : {false, true}) {
        SCOPED_TRACE(autoRelease ? "auto-release" : "kept");
        const auto meshes = loadObj("pair.obj", twoObjects, autoRelease);
        ASSERT_EQ(meshes.size(), 2u);
        for (const auto& mesh : meshes) {
            EXPECT_EQ(mesh->autoRelease, autoRelease);
            EXPECT_EQ(mesh->polygonalDrawMode, static_cast<GLenum>(GL_TRIANGLES));
            // Right after parsing, a mesh is marked loaded and dirty, yet its vertex buffer must
            // still have no data store.
            EXPECT_TRUE(mesh->loaded);
            EXPECT_TRUE(mesh->dirty);
            EXPECT_EQ(bufferSize(mesh->vboId), 0) << "nothing reaches the card before the mesh is cleaned";
        }
    }
}

TEST_F(ObjMeshTest, TheReadersWarningsNameTheFile) {
    // A missing material file is named before twoObjects' own mtllib. Two two-corner faces and a
    // third reversed triangle are added to the second object.
    const std::string text = "mtllib missing.mtl\n" + std::string(twoObjects) + "f 4 5\nf 5 6\nf 6 5 4\n";
    folders.write("red.mtl", redMaterial);
    LogCapture log;
    const auto meshes = loadObj("warned.obj", text);
    const std::string named = "OBJ file \"assets/meshes/warned.obj\": ";
    // Each warning carries the file's path as a prefix. The degenerate-face warning appears once,
    // though two faces cause it.
    EXPECT_EQ(log.texts(Log::Level::Warning),
              (Errors{named + "Material file [ missing.mtl ] could not be opened for reading (No such file or "
                              "directory).",
                      named + "Failed to load material file(s). Use default material.",
                      named + "Degenerated face found"}));
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
    ASSERT_EQ(meshes.size(), 2u);
    // The two-corner faces add nothing. The extra f 6 5 4 reuses the second object's three
    // vertices, giving 2 1 0 a second time.
    EXPECT_EQ(meshes[1]->indices, (Indices{0, 1, 2, 2, 1, 0, 2, 1, 0}));
}

// A comment after a coordinate is no number ("info" is not "inf"), and a face
// at the bound of its corners loads: both as they would without the bound.
TEST_F(ObjMeshTest, CommentsAndFacesUpToTheirBoundLoadAsUsual) {
    // Captures the whole test, so the check at the end covers every load here.
    LogCapture log;
    // The reference: the same triangle without comments.
    const auto plain = loadObj("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 1\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n");
    const auto commented =
        loadObj("commented.obj", "v 0 0 0 # info\nv 1 0 0 #inf\nv 0 1 0\t# nan, said twice: nan\n"
                                 "vt 0.5 1 # infinity\nvn 0 0 1 # 1e39\nf 1/1/1 2/1/1 3/1/1\n# v inf inf inf\n");
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(commented.size(), 1u);
    // vt 0.5 1 flips to v 0 on every corner, and no commented word is read as a coordinate.
    expectVertices(commented[0]->vertices, {{0, 0, 0, 0, 0, 1, 0.5f, 0},
                                            {1, 0, 0, 0, 0, 1, 0.5f, 0},
                                            {0, 1, 0, 0, 0, 1, 0.5f, 0}});
    EXPECT_EQ(commented[0]->indices, plain[0]->indices);

    // A line of the most bytes a line may hold, and a longer comment after it.
    const std::string longest = "v 0" + std::string(orva::maxObjLineBytes - 7, ' ') + " 0 0";
    const auto spaced = loadObj("spaced.obj", "v 0 0 0\nv 1 0 0\n" + longest + " # " +
                                                  std::string(2 * orva::maxObjLineBytes, '#') + "\nf 1 2 3\n");
    ASSERT_EQ(spaced.size(), 1u);
    EXPECT_EQ(spaced[0]->indices, plain[0]->indices);

    // A convex face of the most corners a face may have: a fan of corners - 2 triangles.
    const auto round = loadObj("round.obj", roundFace());
    ASSERT_EQ(round.size(), 1u);
    EXPECT_EQ(round[0]->vertices.size(), orva::maxFaceCorners);
    // A fan over n corners makes n - 2 triangles of 3 indices; six corners, for example, would
    // give 4 triangles and 12 indices.
    EXPECT_EQ(round[0]->indices.size(), 3 * (orva::maxFaceCorners - 2));
    EXPECT_TRUE(log.entries().empty());
}

// What a file may make is weighed from its text before it is parsed, against
// its scenario's mesh budget: were it short of what the parse makes, a
// scenario's meshes could pass their budget. It is exact where no corner
// shares a vertex with another.
TEST_F(ObjMeshTest, TheMostAFileMayMakeIsNeverShortOfWhatItMakes) {
    // Only twoObjects names red.mtl; it is written so that case loads its material without a
    // warning.
    folders.write("red.mtl", redMaterial);
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const struct {
        const char* what;
        std::string text;
        bool exact;
    } cases[] = {
        {"two objects, one using a triangle twice", twoObjects, false},
        {"a quad, cut in two", quad, true},
        {"a position with two texture coordinates", sharedPosition, false},
        {"a face of the most corners a face may have", roundFace(), true},
        {"faces before any object, then a group", triangle + "f 1 2 3\ng second\nf 3 2 1\n", true},
        {"a degenerate face, a line and a point beside a triangle",
         triangle + "f 1 2\nl 1 2 3\np 1\nf 1 2 3\n", true},
        {"an object of lines only before one of a triangle", triangle + "o lines\nl 1 2\no face\nf 1 2 3\n", true},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folders.write("assets/meshes/case.obj", c.text);
        // readObjFile returns the file's text together with its estimate, made before any parsing.
        orva::ObjText obj = orva::readObjFile("assets/meshes/case.obj");
        // Copied out first, because obj is moved into parseObj on the next lines.
        const MeshAmount most = obj.most;
        MeshAmount made;
        // parseObj returns raw pointers; each mesh's amount is added and then the mesh is deleted.
        for (TriMesh* mesh : orva::parseObj(std::move(obj), false)) {
            made += mesh->amount();
            delete mesh;
        }
        // The mesh count must match in every case, while bytes may only be overestimated. Cases
        // reusing a vertex, such as the repeated triangle or the shared position, make fewer bytes
        // than estimated.
        EXPECT_EQ(most.meshes, made.meshes);
        EXPECT_GE(most.bytes, made.bytes);
        if (c.exact) {
            EXPECT_EQ(most.bytes, made.bytes);
        }
    }
}

// The ending happens before any mesh exists, so these need no GL context.
TEST(ObjMeshDeathTest, AFileThatCannotBeReadWhollyEndsTheProgram) {
    const std::string path = "assets/meshes/bad.obj";
    // Every expected message begins with the file's quoted path.
    const std::string named = "OBJ file \"" + path + "\"";
    const std::string outside = named + " indexes outside its data.\n";
    const std::string noTriangles = named + " has no shape with triangles.\n";
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const struct {
        const char* what;
        std::string text;
        // Matched with EndsWith, so anything printed before it does not matter.
        std::string message; // the whole of standard error's tail
    } cases[] = {
        {"the reader's own error", triangle + "f 0 1 2\n",
         named + ": Failed parse `f' line(e.g. zero value for face index. line 4.)\n"},
        {"empty file", "", noTriangles},
        {"positions without faces", triangle, noTriangles},
        {"faces of two corners only", triangle + "f 1 2\nf 2 3\n", noTriangles},
        {"lines only", triangle + "l 1 2 3\n", noTriangles},
        {"a point only", triangle + "o dot\np 1\n", noTriangles},
        {"position past the end", triangle + "f 1 2 4\n", outside},
        {"position before the start", triangle + "f 1 2 -4\n", outside},
        {"quad position past the end", triangle + "v 1 1 0\nf 1 2 4 5\n", outside},
        {"quad position before the start", triangle + "v 1 1 0\nf 1 2 4 -9\n", outside},
        {"normal past the end", triangle + "vn 0 0 1\nf 1//1 2//2 3//1\n", outside},
        {"normal before the start", triangle + "vn 0 0 1\nf 1//1 2//-3 3//1\n", outside},
        {"texture coordinate past the end", triangle + "vt 0 0\nf 1/1 2/2 3/1\n", outside},
        {"in the second shape only", triangle + "o a\nf 1 2 3\no b\nf 1 2 7\n", outside},
    };
    // EXPECT_EXIT runs each case in a child process. The scratch folder and file exist only there,
    // and the child must exit with code 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ScratchDir scratch;
                scratch.write(path, c.text);
                orva::loadMeshesFromObj(path, false);
            },
            testing::ExitedWithCode(1), testing::EndsWith(c.message));
    }
}

TEST(ObjMeshDeathTest, AFileThatCannotBeOpenedOrReadIsRefusedWithTheSystemsReason) {
    const std::string path = "assets/meshes/bad.obj";
    // A well-formed mesh from the source tree, reached through a link, so the failures come only
    // from the injected open and read errors.
    const std::string goodMesh = TOWER_SOURCE_DIR "/assets/meshes/cube.obj";
    // The message expected for a read that fails with EIO, followed by the advice orva::adviceFor
    // gives for that error.
    const std::string diskFailed = "could not be read (Input/output error). " + orva::adviceFor(EIO);
    const struct {
        const char* what;
        std::string linkTo; // empty: nothing at the path
        std::string problem;
        int openFails = 0;    // the error the open fails with, before the system is asked
        int readFails = 0;    // the error its reads fail with, as the disk's would
        bool partway = false; // from the middle of the file on, not from its first byte
    } cases[] = {
        {"no file", "", "could not be opened for reading (No such file or directory)."},
        {"a link to no file", "gone.obj", "could not be opened for reading (No such file or directory)."},
        {"a link to itself", "bad.obj", "could not be opened for reading (Too many levels of symbolic links)."},
        // A good mesh, but the process has no descriptor left: the file is not to blame.
        {"a good mesh opened with no descriptor left", goodMesh,
         "could not be opened for reading (Too many open files). " + orva::adviceFor(EMFILE), EMFILE},
        // A good mesh on a disk that fails as it is read.
        {"a good mesh the disk fails at once", goodMesh, diskFailed, 0, EIO},
        {"a good mesh the disk fails halfway through", goodMesh, diskFailed, 0, EIO, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ScratchDir scratch;
                std::filesystem::create_directories("assets/meshes");
                if (!c.linkTo.empty()) {
                    // Link targets resolve from the link's own folder: gone.obj points nowhere,
                    // and bad.obj points back at the link itself, giving the too-many-links error.
                    std::filesystem::create_symlink(c.linkTo, path);
                }
                const FailingOpen failing(c.openFails != 0 ? path : "", c.openFails);
                const std::uint64_t from = c.partway ? std::filesystem::file_size(path) / 2 : 0;
                const FailingRead unread(c.readFails != 0 ? path : "", c.readFails, from);
                orva::loadMeshesFromObj(path, false);
            },
            testing::ExitedWithCode(1), testing::EndsWith("OBJ file \"" + path + "\" " + c.problem + "\n"));
    }
}

// ---- The mesh asset ----

TEST_F(ObjMeshAssetTest, WithoutAFileTheAssetHoldsAUnitCube) {
    const struct {
        const char* what;
        const char* entry;
        Errors errors;
    } cases[] = {
        {"no src", R"({"id": "m", "type": "mesh"})", {}},
        {"src spelled out", R"({"id": "m", "type": "mesh", "src": "NO_MESH"})", {}},
        {"src of the wrong kind",
         R"({"id": "m", "type": "mesh", "src": [1]})",
         {"Asset \"m\" (mesh): \"src\" must be a string, not a list; the file is refused. Fix the value, or remove "
          "the key for the default \"NO_MESH\"."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // The asset is built from a JSON entry. In all three cases it falls back to the cube
        // warning; only the wrongly typed src also logs an error.
        AssetMesh asset(parseJson(c.entry), nullptr);
        EXPECT_EQ(log.texts(Log::Level::Warning),
                  Errors{"Loaded mesh without a src: Cube substitution in effect."});
        EXPECT_EQ(log.texts(Log::Level::Error), c.errors);

        ASSERT_EQ(asset.meshes.size(), 1u);
        TriMesh* cube = asset.meshes[0];
        // 36 vertices and 36 indices: 12 triangles, with no vertex shared between them.
        EXPECT_EQ(cube->vertices.size(), 36u);
        EXPECT_EQ(cube->indices.size(), 36u);
        EXPECT_FALSE(cube->autoRelease);
        EXPECT_EQ(cube->polygonalDrawMode, static_cast<GLenum>(GL_TRIANGLES));
        // A corner at -0.5 on each axis and an extent of 1 make a unit cube centred on the origin.
        const orva::Box box = cube->calcBoundingBox();
        for (const float corner : {box.x, box.y, box.z}) {
            EXPECT_EQ(corner, -0.5f);
        }
        for (const float extent : {box.width, box.height, box.depth}) {
            EXPECT_EQ(extent, 1.0f);
        }
        // Building the asset creates its meshes but leaves the asset itself unloaded.
        EXPECT_FALSE(asset.loaded);
    }
}

TEST_F(ObjMeshAssetTest, AFileIsReadFromTheMeshesFolder) {
    folders.write("red.mtl", redMaterial);
    // The src below is relative to assets/meshes, here inside a subfolder.
    folders.write("assets/meshes/sub/pair.obj", twoObjects);
    LogCapture log;
    AssetMesh asset(parseJson(R"({"id": "m", "type": "mesh", "src": "sub/pair.obj"})"), nullptr);
    // No log entries at all, including none about the material, because red.mtl exists.
    EXPECT_TRUE(log.entries().empty());
    ASSERT_EQ(asset.meshes.size(), 2u);
    EXPECT_EQ(asset.meshes[0]->vertices.size(), 3u);
    EXPECT_EQ(asset.meshes[1]->indices, (Indices{0, 1, 2, 2, 1, 0}));
    for (TriMesh* mesh : asset.meshes) {
        // Meshes made for an asset are kept rather than auto-released.
        EXPECT_FALSE(mesh->autoRelease);
    }
}

TEST_F(ObjMeshAssetTest, LoadAndUnloadActOnlyOnAChange) {
    folders.write("assets/meshes/pair.obj", twoObjects);
    AssetMesh asset(parseJson(R"({"id": "m", "type": "mesh", "src": "pair.obj"})"), nullptr);

    // Loading the asset loads each of its meshes.
    asset.load();
    EXPECT_TRUE(asset.loaded);
    for (TriMesh* mesh : asset.meshes) {
        EXPECT_TRUE(mesh->loaded);
    }

    asset.unload();
    EXPECT_FALSE(asset.loaded);
    for (TriMesh* mesh : asset.meshes) {
        EXPECT_FALSE(mesh->loaded);
        // Unloading gives up each mesh's vertex array name.
        EXPECT_EQ(mesh->vaoId, 0u);
    }

    // Loaded behind the asset's back: a second unload of the asset leaves it.
    asset.meshes[0]->load();
    asset.unload();
    EXPECT_TRUE(asset.meshes[0]->loaded);

    asset.load();
    EXPECT_TRUE(asset.meshes[1]->loaded);
    // Unloaded behind its back: a second load of the asset leaves it.
    asset.meshes[1]->unload();
    asset.load();
    EXPECT_FALSE(asset.meshes[1]->loaded);
}

TEST_F(ObjMeshAssetTest, DeletingTheAssetDeletesMeshesOthersStillCount) {
    folders.write("assets/meshes/pair.obj", twoObjects);
    // Made with new because the test deletes it itself.
    auto* asset = new AssetMesh(parseJson(R"({"id": "m", "type": "mesh", "src": "pair.obj"})"), nullptr);
    std::vector<GLuint> arrays;
    std::vector<GLuint> buffers;
    for (TriMesh* mesh : asset->meshes) {
        // Each mesh now has another count, yet deleting the asset must still free its GL objects.
        mesh->incrementReferenceCount(); // another holder
        arrays.push_back(mesh->vaoId);
        buffers.push_back(mesh->vboId);
        buffers.push_back(mesh->iboId);
    }

    LogCapture log;
    // Deleted through its Node base. No log entry may follow, and every array and buffer name
    // collected above must be gone.
    delete static_cast<Node*>(asset);
    EXPECT_TRUE(log.entries().empty());
    for (const GLuint array : arrays) {
        EXPECT_FALSE(glIsVertexArray(array));
    }
    for (const GLuint buffer : buffers) {
        EXPECT_FALSE(glIsBuffer(buffer));
    }
}

TEST_F(ObjMeshAssetTest, AMeshOfPositionsAndFacesOnlyDraws) {
    orva::config.scaleModeMagDefault = GL_NEAREST;
    orva::config.scaleModeMinDefault = GL_NEAREST;
    // One triangle larger than clip space, so every pixel of the viewport is covered.
    folders.write("assets/meshes/screen.obj", screenTriangle);
    AssetMesh asset(parseJson(R"({"id": "m", "type": "mesh", "src": "screen.obj"})"), nullptr);
    asset.load();
    ASSERT_EQ(asset.meshes.size(), 1u);
    TriMesh* mesh = asset.meshes[0];

    Shader shader;
    // Shader built from the vertex-colour sources; the mesh's white vertex colours reach the
    // pixels.
    shader.loadFromSource(vertexColourSource, passColourSource);
    shader.load();
    // Attribute setup needs the loaded shader, which is why shader.load comes first.
    mesh->setUpVertexAttributes(&shader);
    MatrixStack stack;
    RenderOptions options;
    options.shader = &shader;

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    LogCapture log;
    // The first render uploads the dirty mesh, so dirty must be false afterwards.
    mesh->render(&stack, &options);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(mesh->dirty);
    // The centre of the 64 x 64 viewport must be white, which proves the positions-and-faces-only
    // mesh drew.
    const auto centre = pixel(32, 32);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(centre[2], 255);
    // Unbinds the program before the local shader goes out of scope.
    glUseProgram(0);
}
