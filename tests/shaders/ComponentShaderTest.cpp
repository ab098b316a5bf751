/*
 * Tests the life cycle of a shader assembled from components: building its texts, linking, caching
 * uniform locations, unloading, deletion and the clean pass. The fixture builds the user-interface
 * background shader from five components and compiles its texts in SetUp, so each test starts with
 * sources but no linked program. load links the program and lets each component look up its
 * uniforms. TearDown deletes the shader, which deletes its components too, so the fixture's typed
 * pointers are only borrowed.
 */
#include "GLContext.h"
#include "LogCapture.h"
#include "ShaderTestSupport.h"

#include "shaders/ShaderComponentAlpha.h"
#include "shaders/ShaderComponentDepthOffset.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"
#include "shaders/ShaderComponentTint.h"

#include <algorithm>
#include <vector>

namespace {

// The user interface's background shader: every kind of cached location.
class ComponentShaderTest : public GLContextTest {
protected:
    // Owns the components below; the typed pointers let tests read each component's cached
    // locations without casting.
    ComponentShaderBase* shader = nullptr;
    ShaderComponentMVP* mvp = nullptr;
    ShaderComponentTexture* texture = nullptr;
    ShaderComponentTint* tint = nullptr;
    ShaderComponentAlpha* alpha = nullptr;

    void SetUp() override {
        GLContextTest::SetUp();
        shader = new ComponentShaderBase(true);
        mvp = new ShaderComponentMVP(shader);
        // A threshold of -1 adds no discard line to the fragment text, as GeneratedProgramTest
        // shows.
        texture = new ShaderComponentTexture(shader, -1.0f);
        tint = new ShaderComponentTint(shader, 0.0f, 0.0f, 0.0f);
        alpha = new ShaderComponentAlpha(shader, 1.0f);
        // The depth offset component needs no typed pointer; the shader deletes it with the
        // others.
        shader->components = {mvp, texture, tint, alpha, new ShaderComponentDepthOffset(shader)};
        // Builds and stores the source texts; the program itself is linked later, by load.
        shader->compileShader();
    }
    void TearDown() override {
        // Deleting a null pointer does nothing, so a test that has already released the shader
        // sets it to nullptr first.
        delete shader;
        GLContextTest::TearDown();
    }
};

} // namespace

TEST_F(ComponentShaderTest, LoadLinksThenLetsEachComponentFindItsUniforms) {
    shader->load();
    const GLuint program = shader->programId;
    ASSERT_EQ(glIsProgram(program), GL_TRUE);
    EXPECT_TRUE(shader->isCompiled);
    // A freshly linked program starts dirty, so the next clean configures every component.
    EXPECT_TRUE(shader->isDirty);
    for (ShaderComponent* component : shader->components) {
        EXPECT_TRUE(component->loaded);
    }
    // Each cached location must equal the driver's own lookup in the linked program.
    EXPECT_EQ(mvp->mvpLocation, glGetUniformLocation(program, "MVP"));
    EXPECT_NE(mvp->mvpLocation, -1);
    EXPECT_EQ(texture->numTexturesLocation, glGetUniformLocation(program, "numTextures"));
    EXPECT_EQ(texture->textureSamplerLocation, glGetUniformLocation(program, "textureSampler"));
    EXPECT_EQ(tint->tintGreenLocation, glGetUniformLocation(program, "tintGreen"));
    EXPECT_EQ(alpha->alphaLocation, glGetUniformLocation(program, "alpha"));
    EXPECT_NE(alpha->alphaLocation, -1);
    // Declared but unused by the program.
    EXPECT_EQ(mvp->modelMatLocation, -1);

    // Loading a loaded shader keeps the same program rather than linking another.
    shader->load();
    EXPECT_EQ(shader->programId, program);
}

TEST_F(ComponentShaderTest, UnloadAndLoadAgainGiveTheSameTextsAndEveryComponentDirty) {
    LogCapture log;
    const std::string vertex = shader->vertexSource;
    const std::string fragment = shader->fragmentSource;
    shader->load();
    const GLuint firstProgram = shader->programId;
    for (ShaderComponent* component : shader->components) {
        // The flags are cleared by hand so the checks after unload show that unload sets them
        // again.
        component->isDirty = false;
    }
    shader->isDirty = false;

    shader->unload();
    EXPECT_FALSE(shader->loaded);
    // unload deletes the GL program, so its old name no longer names a program.
    EXPECT_EQ(glIsProgram(firstProgram), GL_FALSE);
    EXPECT_TRUE(shader->isDirty);
    EXPECT_FALSE(shader->isCompiled);
    for (ShaderComponent* component : shader->components) {
        EXPECT_FALSE(component->loaded);
        EXPECT_TRUE(component->isDirty);
    }
    // Cached locations go back to -1 along with the program.
    EXPECT_EQ(mvp->mvpLocation, -1);
    EXPECT_EQ(texture->numTexturesLocation, -1);

    // A second unload finds nothing to do and says nothing.
    shader->unload();
    EXPECT_TRUE(log.entries().empty());

    // The texts after the reload equal those captured before the first load.
    shader->load();
    EXPECT_EQ(shader->vertexSource, vertex);
    EXPECT_EQ(shader->fragmentSource, fragment);
    EXPECT_TRUE(shader->isCompiled);
    EXPECT_EQ(glIsProgram(shader->programId), GL_TRUE);
    EXPECT_EQ(mvp->mvpLocation, glGetUniformLocation(shader->programId, "MVP"));
    for (ShaderComponent* component : shader->components) {
        EXPECT_TRUE(component->isDirty);
    }
}

TEST_F(ComponentShaderTest, DestroyingALoadedShaderDeletesItsProgram) {
    shader->load();
    const GLuint program = shader->programId;
    ASSERT_EQ(glIsProgram(program), GL_TRUE);

    // Auto-release: the release of an uncounted shader deletes it.
    shader->decrementAndDelete();
    EXPECT_EQ(glIsProgram(program), GL_FALSE);
    // Deletion also removes the shader from the global Shader::allShaders list.
    EXPECT_EQ(std::find(Shader::allShaders.begin(), Shader::allShaders.end(), shader), Shader::allShaders.end());
    // Cleared so that TearDown's delete does not delete it a second time.
    shader = nullptr;
}

// The expected {3, 2, 1} means components are deleted in reverse of the order they were added,
// each exactly once.
TEST(ComponentShaderOwnership, DeletingTheShaderDeletesEachComponentOnceLastFirst) {
    std::vector<int> deletions;
    auto* shader = new ComponentShaderBase(false);
    // Built with false, yet autoRelease reads true.
    EXPECT_TRUE(shader->autoRelease);
    for (int id = 1; id <= 3; ++id) {
        shader->components.push_back(new RecordingComponent(shader, &deletions, id));
    }
    delete shader;
    EXPECT_EQ(deletions, (std::vector<int>{3, 2, 1}));
}

// Worked counts: the first clean configures both components once because the shader is dirty, then
// once more each for their own dirty flags, giving 2 and 2. Marking only the second dirty brings
// it to 3. makeDirty adds one to both (3 and 4); if it also marked the components dirty, the first
// would reach 4.
TEST(ComponentShaderCleaning, CleanConfiguresEverythingWhileTheShaderIsDirtyThenOnlyDirtyComponents) {
    auto* shader = new ComponentShaderBase(true);
    auto* first = new RecordingComponent(shader);
    auto* second = new RecordingComponent(shader);
    shader->components = {first, second};

    struct Step {
        const char* what;
        void (*prepare)(ComponentShaderBase*, RecordingComponent*);
        int firstCount;
        int secondCount;
    };
    const std::vector<Step> steps = {
        // The shader's pass and each component's own pass: both start dirty.
        {"first clean", [](ComponentShaderBase*, RecordingComponent*) {}, 2, 2},
        {"nothing dirty", [](ComponentShaderBase*, RecordingComponent*) {}, 2, 2},
        {"one component dirty", [](ComponentShaderBase*, RecordingComponent* c) { c->isDirty = true; }, 2, 3},
        {"shader dirty", [](ComponentShaderBase* s, RecordingComponent*) { s->makeDirty(); }, 3, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Each step's prepare acts on the second component only.
        step.prepare(shader, second);
        shader->clean(nullptr, nullptr, nullptr);
        EXPECT_EQ(first->configureCount, step.firstCount);
        EXPECT_EQ(second->configureCount, step.secondCount);
        // After every step, whatever was dirty, clean leaves the shader clean.
        EXPECT_FALSE(shader->isDirty);
    }
    delete shader;
}
