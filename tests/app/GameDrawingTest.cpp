/*
 * Tests Game::draw against a scene holding one Witness node, with every recorder writing to the
 * fixture's shared journal. RecordingShader logs each clean call before passing it on, and Witness
 * logs its own render. Each entry also notes the GL program bound at that moment and the viewport
 * size in the options. The tests call draw and then check the order of the journal and the
 * pointers, programs and sizes in each entry.
 */
#include "GameWindowTest.h"
#include "LogCapture.h"

#include "core/Configuration.h"
#include "app/Engine.h"
#include "app/Game.h"
#include "core/NodeChild.h"
#include "core/NodeRenderable.h"
#include "core/Transform.h"
#include "rendering/RenderOptions.h"
#include "rendering/Scene.h"
#include "rendering/Shader.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// What one call saw: who, with which pass objects, and the GL program in use.
struct Seen {
    std::string who;
    MatrixStack* stack;
    RenderOptions* options;
    NodeRenderable* node;
    Shader* optionsShader;
    // Read from GL_CURRENT_PROGRAM during the call, so a test can tell which program draw had
    // bound, not just which shader it named.
    GLint program;
    int viewPortWidth;
    int viewPortHeight;
};

GLint currentProgram() {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

class RecordingShader : public Shader {
public:
    // NodeResource is a virtual base of Shader, so the most derived class must construct it.
    RecordingShader(std::string who, std::vector<Seen>* journal)
        : NodeResource(true), who(std::move(who)), journal(journal) {}

    void clean(MatrixStack* stack, RenderOptions* options, NodeRenderable* node) override {
        // The entry is taken before Shader::clean runs, so it shows the state exactly as draw
        // handed it over.
        journal->push_back({who, stack, options, node, options->shader, currentProgram(), options->viewPortWidth,
                            options->viewPortHeight});
        Shader::clean(stack, options, node);
    }

private:
    std::string who;
    std::vector<Seen>* journal;
};

// Hangs in the scene and notes the pass it is drawn in.
class Witness : public virtual NodeRenderable, public virtual NodeChild {
public:
    explicit Witness(std::vector<Seen>* journal) : journal(journal) {}
    void render(MatrixStack* stack, RenderOptions* options) override {
        // The scene pass logs options->shader, which the tests expect to be null once the shaders
        // have been cleaned.
        journal->push_back({"scene", stack, options, this, options->shader, currentProgram(), options->viewPortWidth,
                            options->viewPortHeight});
    }

private:
    std::vector<Seen>* journal;
};

// Minimal GLSL 150 programs that only need to compile and link so each shader gets a program id.
const char* const vertexSource = "#version 150\n"
                                 "in vec3 aVertexPosition;\n"
                                 "void main() { gl_Position = vec4(aVertexPosition, 1.0); }\n";
const char* const fragmentSource = "#version 150\n"
                                   "out vec4 colour;\n"
                                   "void main() { colour = vec4(1.0); }\n";

class GameDrawingTest : public GameWindowTest {
protected:
    // A scene without a camera may be reported; the frame goes on regardless.
    LogCapture log;
    std::vector<Seen> journal;
    Scene* scene = nullptr;

    void SetUp() override {
        GameWindowTest::SetUp();
        // Logged errors must not throw out of draw, or the frame would stop before the journal is
        // complete.
        Log::throwOnError = false;
        orva::config.scaleModeMagDefault = GL_NEAREST;
        orva::config.scaleModeMinDefault = GL_NEAREST;
        scene = new Scene(game);
        scene->childTransform->addChild(new Witness(&journal), false);
        useScene(scene);
    }

    // Both steps are needed for a real program. neverLoaded does only the first and keeps
    // programId -1.
    static void loadTrivially(Shader& shader) {
        shader.loadFromSource(vertexSource, fragmentSource);
        shader.load();
    }
};

} // namespace

// Once a frame, before the scene, every shader with a program is bound and
// cleaned with the frame's stack and options and no node; shaders never loaded
// (program -1) or unloaded since (program 0) are passed over. The scene is then
// drawn with no shader chosen.
TEST_F(GameDrawingTest, EveryShaderWithAProgramIsCleanedOnceBeforeTheScene) {
    RecordingShader first("first", &journal);
    RecordingShader neverLoaded("never loaded", &journal);
    RecordingShader unloaded("unloaded", &journal);
    RecordingShader last("last", &journal);
    loadTrivially(first);
    neverLoaded.loadFromSource(vertexSource, fragmentSource);
    loadTrivially(unloaded);
    unloaded.unload();
    loadTrivially(last);
    ASSERT_EQ(neverLoaded.programId, static_cast<GLuint>(-1));
    ASSERT_EQ(unloaded.programId, 0u);

    // A second frame shows the cleaning repeats every frame, not only on the first one.
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        journal.clear();
        game->draw(nullptr);

        // The two shaders with programs plus the one Witness render give three entries. A skipped
        // shader would make the count higher.
        ASSERT_EQ(journal.size(), 3u);
        const Seen& sceneDraw = journal[2];
        EXPECT_EQ(sceneDraw.who, "scene");
        EXPECT_EQ(sceneDraw.optionsShader, nullptr);
        const RecordingShader* expected[] = {&first, &last};
        for (int i = 0; i < 2; ++i) {
            const Seen& clean = journal[static_cast<std::size_t>(i)];
            SCOPED_TRACE(clean.who);
            EXPECT_EQ(clean.optionsShader, expected[i]);
            // programId is unsigned and GL reports a GLint, so the id is cast before the two are
            // compared.
            EXPECT_EQ(clean.program, static_cast<GLint>(expected[i]->programId));
            EXPECT_EQ(clean.node, nullptr);
            // Clean receives the same stack and options objects that the scene pass then draws
            // with.
            EXPECT_EQ(clean.stack, sceneDraw.stack);
            EXPECT_EQ(clean.options, sceneDraw.options);
            EXPECT_EQ(clean.viewPortWidth, width);
            EXPECT_EQ(clean.viewPortHeight, height);
        }
        EXPECT_EQ(journal[0].who, "first");
        EXPECT_EQ(journal[1].who, "last");
    }
}

TEST_F(GameDrawingTest, ShadersAreCleanedOnlyWhenThereIsASceneToDraw) {
    RecordingShader shader("shader", &journal);
    loadTrivially(shader);
    struct Case {
        const char* name;
        bool currentScene;
        bool sceneGiven;
        std::vector<std::string> calls;
    };
    // In the last case draw has no scene from either source, and nothing is logged at all, shaders
    // included.
    const std::vector<Case> cases = {
        {"the current scene", true, false, {"shader", "scene"}},
        {"a scene passed in", false, true, {"shader", "scene"}},
        {"no scene at all", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        game->currentScene = c.currentScene ? scene : nullptr;
        game->draw(c.sceneGiven ? scene : nullptr);
        std::vector<std::string> calls;
        for (const Seen& seen : journal) {
            calls.push_back(seen.who);
        }
        EXPECT_EQ(calls, c.calls);
    }
    // Leaves the fixture's scene current again, as SetUp left it.
    game->currentScene = scene;
}

// The frame covers the whole frame buffer whatever viewport an earlier pass
// (a render into a smaller frame buffer) left behind.
TEST_F(GameDrawingTest, TheFrameTakesTheWholeFrameBufferAsItsViewport) {
    // A leftover viewport of 3, 5, 7, 9 stands in for one left by a smaller earlier pass.
    glViewport(3, 5, 7, 9);
    game->draw(nullptr);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, width, height}));
    // No shaders exist in this test, so the only entry is the Witness render.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].viewPortWidth, width);
    EXPECT_EQ(journal[0].viewPortHeight, height);
}
