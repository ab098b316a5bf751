#include "GLContext.h"

#include "core/Configuration.h"
#include "app/Engine.h"
#include "app/Game.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "core/MatrixStack.h"
#include "rendering/MeshInterface.h"
#include "rendering/RenderOptions.h"
#include "rendering/Scene.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<std::uint8_t, 3>;

const Rgb red{255, 0, 0};
const Rgb green{0, 255, 0};
const Rgb blue{0, 0, 255};

// Puts a transform's origin on the centre of pixel (16, 16) with identity matrices.
constexpr float originOffset = 31.0f / 64.0f;

class TransformIndicatorTest : public GLContextTest {
protected:
    MatrixStack stack;
    RenderOptions options;

    void SetUp() override {
        GLContextTest::SetUp();
        // The indicator mesh takes its filters from the configuration when it is
        // made; unread they are 0, which GL refuses.
        orva::config.scaleModeMagDefault = GL_NEAREST;
        orva::config.scaleModeMinDefault = GL_NEAREST;
    }

    void TearDown() override {
        orva::drawTransformIndicators = false;
        Transform::releaseIndicator();
        GLContextTest::TearDown();
    }

    // Pixels of exactly this colour in one row (row >= 0) or one column (column >= 0):
    // the thickness of a line crossing it.
    int count(const Rgb& colour, int row, int column) const {
        const std::vector<std::uint8_t> frame = readPixels(width, height);
        int n = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if ((row >= 0 && y != row) || (column >= 0 && x != column)) {
                    continue;
                }
                const std::uint8_t* p = &frame[static_cast<std::size_t>((y * width + x) * 4)];
                n += p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2];
            }
        }
        return n;
    }

    int litPixels() const {
        const std::vector<std::uint8_t> frame = readPixels(width, height);
        int n = 0;
        for (std::size_t i = 0; i < frame.size(); i += 4) {
            n += frame[i] != 0 || frame[i + 1] != 0 || frame[i + 2] != 0;
        }
        return n;
    }

    static void clearToBlack() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Draws a transform with indicators switched on, which makes the indicator when there is none.
    void drawIndicators() {
        Transform t;
        orva::drawTransformIndicators = true;
        t.render(&stack, &options);
        orva::drawTransformIndicators = false;
    }
};

} // namespace

TEST_F(TransformIndicatorTest, TheFirstDrawOfIndicatorsMakesTheSharedShaderAndMesh) {
    // Transforms made and drawn while indicators are off build nothing.
    const std::size_t shadersBefore = Shader::allShaders.size();
    Transform first;
    first.render(&stack, &options);
    EXPECT_EQ(Transform::indicatorShader, nullptr);
    EXPECT_EQ(Transform::indicatorMesh, nullptr);
    EXPECT_EQ(Shader::allShaders.size(), shadersBefore);

    orva::drawTransformIndicators = true;
    first.render(&stack, &options);
    orva::drawTransformIndicators = false;
    ComponentShaderBase* shader = Transform::indicatorShader;
    MeshInterface* mesh = Transform::indicatorMesh;
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(mesh, nullptr);

    EXPECT_EQ(shader->name, "Transform Indicator Shader");
    EXPECT_TRUE(shader->isCompiled);
    EXPECT_TRUE(shader->loaded);
    EXPECT_EQ(glIsProgram(shader->programId), GL_TRUE);
    EXPECT_EQ(shader->referenceCount, 1);
    EXPECT_EQ(Shader::allShaders.size(), shadersBefore + 1);
    ASSERT_EQ(shader->components.size(), 2u);
    EXPECT_NE(dynamic_cast<ShaderComponentMVP*>(shader->components[0]), nullptr);
    auto* texturing = dynamic_cast<ShaderComponentTexture*>(shader->components[1]);
    ASSERT_NE(texturing, nullptr);
    EXPECT_LT(texturing->alphaDiscardThreshold, 0.0f);

    EXPECT_EQ(mesh->name, "Transform Indicator");
    EXPECT_EQ(mesh->polygonalDrawMode, static_cast<GLenum>(GL_LINES));
    EXPECT_EQ(mesh->referenceCount, 1);
    EXPECT_TRUE(mesh->autoRelease);
    EXPECT_TRUE(mesh->textures.empty());
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    // Each axis from the origin to 1, in its own colour.
    const float expected[6][7] = {
        {0, 0, 0, 1, 0, 0, 1}, {1, 0, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 1, 0, 1},
        {0, 1, 0, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 1, 1}, {0, 0, 1, 0, 0, 1, 1},
    };
    ASSERT_EQ(mesh->vertices.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        const Vertex& v = mesh->vertices[i];
        const float actual[] = {v.x, v.y, v.z, v.red, v.green, v.blue, v.alpha, v.nx, v.ny, v.nz, v.u, v.v};
        for (int k = 0; k < 12; ++k) {
            EXPECT_EQ(actual[k], k < 7 ? expected[i][k] : 0.0f) << "float " << k;
        }
    }

    // The mesh's array feeds the shader's position and colour inputs from its buffer.
    glBindVertexArray(mesh->vaoId);
    const struct {
        GLint location;
        GLint size;
    } inputs[] = {{shader->aVertexPositionLocation, 3}, {shader->aVertexColorLocation, 4}};
    for (const auto& input : inputs) {
        ASSERT_NE(input.location, -1);
        GLint enabled = 0, size = 0, buffer = 0;
        glGetVertexAttribiv(static_cast<GLuint>(input.location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(static_cast<GLuint>(input.location), GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(static_cast<GLuint>(input.location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        EXPECT_EQ(enabled, GL_TRUE);
        EXPECT_EQ(size, input.size);
        EXPECT_EQ(buffer, static_cast<GLint>(mesh->vboId));
    }
    glBindVertexArray(0);

    // Later transforms share the pair.
    Transform second;
    auto* third = new Transform();
    second.addChild(third, false);
    orva::drawTransformIndicators = true;
    second.render(&stack, &options);
    orva::drawTransformIndicators = false;
    EXPECT_EQ(Transform::indicatorShader, shader);
    EXPECT_EQ(Transform::indicatorMesh, mesh);
    EXPECT_EQ(shader->referenceCount, 1);
    EXPECT_EQ(mesh->referenceCount, 1);
    EXPECT_EQ(Shader::allShaders.size(), shadersBefore + 1);
}

// Indicators drawn without a context (before the window exists) must not touch
// GL; the first draw with a context makes the pair.
TEST(TransformIndicatorPending, DrawsWithoutAContextLeaveItToALaterOne) {
    orva::config.scaleModeMagDefault = GL_NEAREST;
    orva::config.scaleModeMinDefault = GL_NEAREST;
    MatrixStack stack;
    RenderOptions options;
    const auto drawIndicators = [&] {
        Transform t;
        orva::drawTransformIndicators = true;
        t.render(&stack, &options);
        orva::drawTransformIndicators = false;
    };
    drawIndicators();
    EXPECT_EQ(Transform::indicatorShader, nullptr);
    EXPECT_EQ(Transform::indicatorMesh, nullptr);

    GLFWwindow* window = nullptr;
    ASSERT_TRUE(makeGLContextWindow(64, 64, &window)) << glContextFailure();
    glfwMakeContextCurrent(nullptr);
    drawIndicators();
    EXPECT_EQ(Transform::indicatorShader, nullptr);
    EXPECT_EQ(Transform::indicatorMesh, nullptr);

    glfwMakeContextCurrent(window);
    drawIndicators();
    EXPECT_NE(Transform::indicatorShader, nullptr);
    EXPECT_NE(Transform::indicatorMesh, nullptr);

    Transform::releaseIndicator();
    glfwDestroyWindow(window);
    glfwTerminate();
}

// The indicator is drawn in the transform's own space as three lines 5 pixels
// wide; the options' shader and the line width are handed back afterwards.
TEST_F(TransformIndicatorTest, RenderingDrawsTheAxesOnlyWhileSwitchedOn) {
    Shader callersShader;
    struct Line {
        Rgb colour;
        int row;    // counted across this row (when >= 0)
        int column; // or across this column
    };
    struct Case {
        const char* name;
        bool on;
        std::function<void(Transform&)> place;
        std::vector<Line> lines;
    };
    // Moved by -31/64 in x and y the origin lands on the centre of pixel (16, 16):
    // the x axis runs along row 16 to column 48, the y axis up column 16 to row 48.
    // Turned a quarter about y, the z axis takes the x axis's place and x points
    // at the viewer.
    const auto moved = [](Transform& t) { t.translate(-originOffset, -originOffset, 0.0f); };
    const std::vector<Case> cases = {
        {"on", true, moved, {{red, -1, 32}, {green, 40, -1}}},
        {"on, turned",
         true,
         [&](Transform& t) {
             moved(t);
             t.rotate(90.0f, 0.0f, 1.0f, 0.0f);
         },
         {{blue, -1, 32}, {green, 40, -1}}},
        {"off", false, moved, {}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform t;
        c.place(t);
        orva::drawTransformIndicators = c.on;
        glLineWidth(2.0f);
        options.shader = &callersShader;
        clearToBlack();

        t.render(&stack, &options);

        for (const Line& line : c.lines) {
            EXPECT_EQ(count(line.colour, line.row, line.column), 5)
                << "line width across row " << line.row << " column " << line.column;
        }
        if (!c.on) {
            EXPECT_EQ(litPixels(), 0);
        }
        GLfloat lineWidth = 0.0f;
        glGetFloatv(GL_LINE_WIDTH, &lineWidth);
        EXPECT_EQ(lineWidth, 2.0f);
        EXPECT_EQ(options.shader, &callersShader);
        EXPECT_TRUE(stack.modelMatrixStack.empty());
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TransformIndicatorTest, ReleaseDropsBothAndTheNextDrawMakesNewOnes) {
    drawIndicators();
    ComponentShaderBase* oldShader = Transform::indicatorShader;
    ASSERT_NE(oldShader, nullptr);
    const GLuint oldVao = Transform::indicatorMesh->vaoId;
    const std::size_t shadersBefore = Shader::allShaders.size();

    Transform::releaseIndicator();
    EXPECT_EQ(Transform::indicatorShader, nullptr);
    EXPECT_EQ(Transform::indicatorMesh, nullptr);
    // Both were deleted: the shader left the list of live shaders, the mesh freed its array.
    EXPECT_EQ(Shader::allShaders.size(), shadersBefore - 1);
    EXPECT_EQ(glIsVertexArray(oldVao), GL_FALSE);
    Transform::releaseIndicator(); // nothing left to release

    drawIndicators();
    ASSERT_NE(Transform::indicatorShader, nullptr);
    ASSERT_NE(Transform::indicatorMesh, nullptr);
    EXPECT_EQ(Transform::indicatorShader->referenceCount, 1);
    EXPECT_EQ(Transform::indicatorMesh->referenceCount, 1);
    EXPECT_EQ(Shader::allShaders.size(), shadersBefore);
    EXPECT_TRUE(glIsVertexArray(Transform::indicatorMesh->vaoId));
}

TEST_F(TransformIndicatorTest, ReleaseOnlyDropsTheIndicatorsOwnReference) {
    drawIndicators();
    ComponentShaderBase* shader = Transform::indicatorShader;
    MeshInterface* mesh = Transform::indicatorMesh;
    shader->incrementReferenceCount();
    mesh->incrementReferenceCount();

    Transform::releaseIndicator();
    EXPECT_EQ(Transform::indicatorShader, nullptr);
    EXPECT_EQ(Transform::indicatorMesh, nullptr);
    EXPECT_EQ(shader->referenceCount, 1);
    EXPECT_EQ(mesh->referenceCount, 1);
    EXPECT_NE(std::find(Shader::allShaders.begin(), Shader::allShaders.end(), shader), Shader::allShaders.end());

    mesh->decrementAndDelete();
    shader->decrementAndDelete();
}

// Unloading the game takes the indicator's GL objects down with the scenes;
// loading brings them back wired to each other, so the axes draw again.
TEST_F(TransformIndicatorTest, GameUnloadAndLoadTakeTheIndicatorAlong) {
    orva::window = window;
    auto* game = new Game("only", nullptr, true);
    auto* scene = new Scene(game);
    game->scenes["only"] = scene;
    game->currentScene = scene;
    drawIndicators();
    ComponentShaderBase* shader = Transform::indicatorShader;
    MeshInterface* mesh = Transform::indicatorMesh;
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(mesh, nullptr);
    const GLuint oldProgram = shader->programId;

    game->unload();
    // Drawn once already, the program is still in use, and GL deletes it only once it is not.
    glUseProgram(0);
    EXPECT_FALSE(scene->loaded);
    EXPECT_FALSE(mesh->loaded);
    EXPECT_EQ(mesh->vaoId, 0u);
    EXPECT_FALSE(shader->loaded);
    EXPECT_EQ(shader->programId, 0u);
    EXPECT_EQ(glIsProgram(oldProgram), GL_FALSE);

    game->load();
    EXPECT_TRUE(scene->loaded);
    EXPECT_TRUE(mesh->loaded);
    EXPECT_EQ(glIsVertexArray(mesh->vaoId), GL_TRUE);
    EXPECT_TRUE(shader->loaded);
    EXPECT_EQ(glIsProgram(shader->programId), GL_TRUE);
    EXPECT_EQ(Transform::indicatorShader, shader);
    EXPECT_EQ(Transform::indicatorMesh, mesh);

    Transform t;
    t.translate(-originOffset, -originOffset, 0.0f);
    orva::drawTransformIndicators = true;
    clearToBlack();
    t.render(&stack, &options);
    EXPECT_EQ(count(red, -1, 32), 5);
    EXPECT_EQ(count(green, 40, -1), 5);

    delete game;
    orva::window = nullptr;
}
