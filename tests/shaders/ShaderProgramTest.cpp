/*
 * Exercises Shader from construction to teardown. Shaders built from a file base read the sibling
 * .vert, .frag and optional .geom texts and join the static allShaders list, which keeps
 * construction order. clean configures uniforms only while isDirty is set; makeDirty and
 * loadFromSource set it again. With a GL context, load links the stored texts and caches
 * locations, and unload deletes the program and resets that state. Compile and link failures are
 * logged with fixed prefixes or, when errors are fatal, end the process.
 */
#include "GLContext.h"
#include "LogCapture.h"
#include "ScratchDir.h"

#include "rendering/Shader.h"

#include <string>
#include <vector>

namespace {

// Uses the position and the texture coordinates but neither colour nor normals.
const std::string vertexText = "#version 150\n"
                               "in vec3 aVertexPosition;\n"
                               "in vec2 aVertexUVs;\n"
                               "out vec2 uv;\n"
                               "void main(){ uv = aVertexUVs; gl_Position = vec4(aVertexPosition, 1.0); }";
// Reads numLights in its output so the uniform stays active and gets a location, which the load
// test relies on.
const std::string fragmentText = "#version 150\n"
                                 "in vec2 uv;\n"
                                 "uniform int numLights;\n"
                                 "out vec4 outColor;\n"
                                 "void main(){ outColor = vec4(uv, float(numLights), 1.0); }";

// A Shader that only counts configureUniforms calls, so the dirty-flag test can see when clean
// configures.
class CountingShader : public Shader {
public:
    int configureCount = 0;
    // NodeResource is initialised here directly, which C++ requires of a virtual base from the
    // most derived class.
    CountingShader() : NodeResource(true) {}
    void configureUniforms(MatrixStack*, RenderOptions*, NodeRenderable*) override { ++configureCount; }
};

class ShaderProgramTest : public GLContextTest {};

} // namespace

// The constructor appends .vert, .frag and, only when the flag is set, .geom to the base name and
// reads each one. It leaves the shader unloaded and dirty, with programId at the all-ones value
// static_cast<GLuint>(-1).
TEST(ShaderFiles, AFileBaseReadsItsStagesBesideEachOther) {
    ScratchDir dir;
    dir.write("plain.vert", "VERTEX");
    dir.write("plain.frag", "FRAGMENT");
    dir.write("plain.geom", "GEOMETRY");

    struct Case {
        bool geometry;
        std::string geometryFile;
        std::string geometrySource;
    };
    // Without the flag, the geometry name and text stay empty while the other two stages still
    // load.
    for (const Case& c : {Case{false, "", ""}, Case{true, "plain.geom", "GEOMETRY"}}) {
        SCOPED_TRACE(c.geometry ? "with a geometry stage" : "without a geometry stage");
        Shader shader("plain", c.geometry, false);
        EXPECT_EQ(shader.vertexFile, "plain.vert");
        EXPECT_EQ(shader.fragmentFile, "plain.frag");
        EXPECT_EQ(shader.geometryFile, c.geometryFile);
        EXPECT_EQ(shader.vertexSource, "VERTEX");
        EXPECT_EQ(shader.fragmentSource, "FRAGMENT");
        EXPECT_EQ(shader.geometrySource, c.geometrySource);
        EXPECT_EQ(shader.hasGeometryShader, c.geometry);
        EXPECT_FALSE(shader.isCompiled);
        EXPECT_TRUE(shader.isDirty);
        EXPECT_FALSE(shader.autoRelease);
        EXPECT_EQ(shader.programId, static_cast<GLuint>(-1));
        // Checked first so back() is never called on an empty list; the newest shader must be the
        // last entry.
        ASSERT_FALSE(Shader::allShaders.empty());
        EXPECT_EQ(Shader::allShaders.back(), &shader);
    }

    // A missing file reads as an empty text; the failure shows only when linking.
    Shader missing("absent", false, true);
    EXPECT_EQ(missing.vertexSource, "");
    EXPECT_EQ(missing.fragmentSource, "");
}

// Deleting the middle shader shows that removal drops that pointer alone and keeps the rest in
// order; deleting the others then empties the list.
TEST(ShaderRegistry, AllShadersKeepsConstructionOrderAndDropsExactlyTheDestroyedOne) {
    auto* first = new Shader();
    auto* second = new Shader();
    auto* third = new Shader();
    EXPECT_EQ(Shader::allShaders, (std::vector<Shader*>{first, second, third}));
    // The default constructor sets autoRelease, unlike the file-base constructor called with false
    // above.
    EXPECT_TRUE(second->autoRelease);

    delete second;
    EXPECT_EQ(Shader::allShaders, (std::vector<Shader*>{first, third}));
    delete first;
    delete third;
    EXPECT_TRUE(Shader::allShaders.empty());
}

// Null stack, options and renderable are acceptable because the override ignores them. The second
// clean finds isDirty cleared and does nothing, so the count stays 1.
TEST(ShaderUniforms, CleanConfiguresOnlyWhileDirty) {
    CountingShader shader;
    shader.clean(nullptr, nullptr, nullptr);
    shader.clean(nullptr, nullptr, nullptr);
    EXPECT_EQ(shader.configureCount, 1);
    EXPECT_FALSE(shader.isDirty);

    shader.makeDirty();
    shader.clean(nullptr, nullptr, nullptr);
    EXPECT_EQ(shader.configureCount, 2);

    // New texts need a full configuration too.
    shader.loadFromSource(vertexText, fragmentText);
    // loadFromSource set isDirty again, so this clean configures once more, bringing the count to
    // 3.
    shader.clean(nullptr, nullptr, nullptr);
    EXPECT_EQ(shader.configureCount, 3);
}

TEST_F(ShaderProgramTest, LoadLinksOnceAndCachesTheSharedLocations) {
    LogCapture log;
    Log::throwOnError = false;
    Shader shader;
    shader.loadFromSource(vertexText, fragmentText);
    shader.load();

    ASSERT_TRUE(shader.loaded);
    const GLuint program = shader.programId;
    EXPECT_EQ(glIsProgram(program), GL_TRUE);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_NE(shader.aVertexPositionLocation, -1);
    EXPECT_EQ(shader.aVertexPositionLocation, glGetAttribLocation(program, "aVertexPosition"));
    EXPECT_NE(shader.aVertexUVsLocation, -1);
    EXPECT_EQ(shader.aVertexUVsLocation, glGetAttribLocation(program, "aVertexUVs"));
    EXPECT_EQ(shader.aVertexColorLocation, -1);
    EXPECT_EQ(shader.aVertexNormalsLocation, -1);
    EXPECT_NE(shader.numLightsLocation, -1);
    EXPECT_EQ(shader.numLightsLocation, glGetUniformLocation(program, "numLights"));
    // The stage objects are not left behind on the program.
    GLint attached = -1;
    // Zero attached stages means load detaches the vertex and fragment objects once the program is
    // linked.
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 0);

    shader.load();
    EXPECT_EQ(shader.programId, program);

    // Set by hand so that unload's reset of both flags can be seen whatever load left in them.
    shader.isCompiled = true;
    shader.isDirty = false;
    shader.unload();
    EXPECT_FALSE(shader.loaded);
    EXPECT_EQ(glIsProgram(program), GL_FALSE);
    EXPECT_EQ(shader.programId, 0u);
    for (const GLint location : {shader.numLightsLocation, shader.aVertexPositionLocation,
                                 shader.aVertexColorLocation, shader.aVertexNormalsLocation,
                                 shader.aVertexUVsLocation}) {
        EXPECT_EQ(location, -1);
    }
    EXPECT_FALSE(shader.isCompiled);
    EXPECT_TRUE(shader.isDirty);

    // Loading again links the stored texts anew.
    shader.load();
    // The texts survive unload, so this load relinks them into a new live program.
    EXPECT_EQ(glIsProgram(shader.programId), GL_TRUE);
    EXPECT_NE(shader.aVertexPositionLocation, -1);
    EXPECT_TRUE(log.entries().empty());
}

// The program is deleted behind the shader's back. unload then logs a warning, clears loaded, and
// leaves programId holding the dead name.
TEST_F(ShaderProgramTest, UnloadingANameThatIsNoProgramOnlyWarns) {
    LogCapture log;
    Shader shader;
    shader.loadFromSource(vertexText, fragmentText);
    shader.load();
    const GLuint program = shader.programId;
    glDeleteProgram(program);

    shader.unload();
    EXPECT_TRUE(log.contains(Log::Level::Warning, "not actually a shader?"));
    EXPECT_FALSE(shader.loaded);
    EXPECT_EQ(shader.programId, program);
}

// A stage that fails to compile gives two errors: the quoted line first, then the load failure. A
// link failure gives only the load error.
TEST_F(ShaderProgramTest, CompileAndLinkFailuresAreReported) {
    const std::string broken = "#version 150\nvoid main(){ this is not glsl }";
    // Compiles, but a program without a vertex main cannot link.
    const std::string noMain = "#version 150\nin vec3 aVertexPosition;\n";
    struct Case {
        const char* name;
        std::string vertex;
        std::string fragment;
        std::vector<std::string> prefixes;
    };
    // The program has no name and no files: messages call it so, and quote the line.
    const std::string unnamed = "Shader program \"without a name\" ";
    const std::vector<Case> cases = {
        {"broken vertex stage", broken, fragmentText,
         {unnamed + "could not be compiled: its vertex text at line 2 (\"void main(){ this is not glsl }\"): ",
          unnamed + "could not be loaded: a stage did not compile."}},
        {"broken fragment stage", vertexText, broken,
         {unnamed + "could not be compiled: its fragment text at line 2 (\"void main(){ this is not glsl }\"): ",
          unnamed + "could not be loaded: a stage did not compile."}},
        {"link failure only", noMain, fragmentText, {unnamed + "could not be loaded: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Log::throwOnError = false;
        Shader shader;
        shader.loadFromSource(c.vertex, c.fragment);
        shader.load();

        const std::vector<std::string> errors = log.texts(Log::Level::Error);
        ASSERT_EQ(errors.size(), c.prefixes.size());
        for (std::size_t i = 0; i < errors.size(); ++i) {
            // Only prefixes are compared, since the driver's message after them differs between
            // implementations.
            EXPECT_EQ(errors[i].substr(0, c.prefixes[i].size()), c.prefixes[i]);
        }
        // The driver's log follows the fixed text; the rest of the source does not.
        EXPECT_GT(errors.front().size(), c.prefixes.front().size());
        // The failing line is quoted, but the whole source, which would begin with #version, is
        // never echoed.
        EXPECT_EQ(errors.front().find("#version"), std::string::npos) << errors.front();
        // The failed program is gone, and no name of it is kept to be used later.
        EXPECT_EQ(shader.programId, 0u);
        EXPECT_EQ(shader.aVertexPositionLocation, -1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// EXPECT_EXIT runs load in a child process. With throwOnError set, the compile error ends that
// child with exit code 1, and its message must match this regex, in which parentheses and braces
// are escaped.
TEST_F(ShaderProgramTest, ACompileFailureEndsTheProgramWhenErrorsAreFatal) {
    Log::throwOnError = true;
    Shader shader;
    shader.loadFromSource("#version 150\nvoid main(){ nonsense }", fragmentText);
    EXPECT_EXIT(shader.load(), testing::ExitedWithCode(1),
                "could not be compiled: its vertex text at line 2 \\(\"void main\\(\\)\\{ nonsense \\}\"\\): ");
    // Restored so that later tests in this process log errors instead of exiting.
    Log::throwOnError = false;
}
