/*
 * Checks the uniform values that shader components send to a linked program, read back from the
 * driver after each clean or configure under a real GL context. The fixture builds shaders from a
 * list of kinds. It takes a reference on each shader and mesh so they live until TearDown, and it
 * leaves the newest program in use so that writes and reads reach it. The tests cover when the
 * texture count is resent, how sampler elements map to texture units, that sampler writes spare
 * neighbouring uniforms, what reaches the screen, the depth offset within a step, dirty-driven
 * tint and alpha, and a text shader after a reload.
 */
#include "Expectations.h"
#include "GLContext.h"
#include "LogCapture.h"
#include "ProbeNode.h"
#include "ShaderTestSupport.h"

#include "core/Step.h"
#include "core/MatrixStack.h"
#include "rendering/DrawState.h"
#include "rendering/RenderOptions.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderText.h"
#include "shaders/ShaderComponentAlpha.h"
#include "shaders/ShaderComponentDepthOffset.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentText.h"
#include "shaders/ShaderComponentTexture.h"
#include "shaders/ShaderComponentTint.h"

#include <array>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

namespace {

// Selects which component make appends, in list order.
enum class Kind { MVP, Texture, DepthOffset, Tint, Alpha };

class ShaderUniformsTest : public GLContextTest {
protected:
    // Shared by every draw; tests that need particular matrices set them on it.
    MatrixStack matrixStack;
    RenderOptions renderOptions;
    // Each element holds one reference taken here, which TearDown releases.
    std::vector<ComponentShaderBase*> shaders;
    std::vector<MeshInterface*> meshes;

    void TearDown() override {
        // No program is left in use while the shaders are released.
        glUseProgram(0);
        for (MeshInterface* mesh : meshes) {
            mesh->decrementAndDelete();
        }
        for (ComponentShaderBase* shader : shaders) {
            shader->decrementAndDelete();
        }
        GLContextTest::TearDown();
    }

    // A loaded shader of the given components, with its program in use.
    ComponentShaderBase* make(std::initializer_list<Kind> kinds, const std::string& extraOutColor = "") {
        // Tint (0.25, 0.5, 0.75) and Alpha 0.5 are distinct nonzero values, so reading 0 shows
        // that a uniform was never sent.
        auto* shader = new ComponentShaderBase(true);
        for (const Kind kind : kinds) {
            switch (kind) {
            case Kind::MVP: shader->components.push_back(new ShaderComponentMVP(shader)); break;
            case Kind::Texture: shader->components.push_back(new ShaderComponentTexture(shader, -1.0f)); break;
            case Kind::DepthOffset: shader->components.push_back(new ShaderComponentDepthOffset(shader)); break;
            case Kind::Tint: shader->components.push_back(new ShaderComponentTint(shader, 0.25f, 0.5f, 0.75f)); break;
            case Kind::Alpha: shader->components.push_back(new ShaderComponentAlpha(shader, 0.5f)); break;
            }
        }
        if (!extraOutColor.empty()) {
            // An optional extra component carrying output-section text, used to keep otherwise
            // unread uniforms active.
            shader->components.push_back(new RecordingComponent(shader, nullptr, 0, "", extraOutColor));
        }
        return adopt(shader);
    }

    // Takes the reference that TearDown releases, then compiles, links and selects the program, so
    // uniform reads and writes go to it.
    ComponentShaderBase* adopt(ComponentShaderBase* shader) {
        shader->incrementReferenceCount();
        shaders.push_back(shader);
        shader->compileShader();
        shader->load();
        glUseProgram(shader->programId);
        return shader;
    }

    // The reference keeps the quad alive until TearDown; the returned pointer stays owned by
    // meshes.
    MeshInterface* mesh(int textureCount) {
        meshes.push_back(screenQuad(textureCount));
        meshes.back()->incrementReferenceCount();
        return meshes.back();
    }

    // Reads the 2D texture bound on a unit, then puts unit 0 back.
    static GLuint boundTexture(int unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        GLint name = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        glActiveTexture(GL_TEXTURE0);
        // The active unit changed behind the draw state's back.
        DrawState::reset();
        return static_cast<GLuint>(name);
    }
};

} // namespace

TEST_F(ShaderUniformsTest, TheTextureCountIsSentOnlyWhenItChanges) {
    ComponentShaderBase* shader = make({Kind::MVP, Kind::Texture});
    MeshInterface* bare = mesh(0);
    MeshInterface* twoTextures = mesh(2);
    MeshInterface* otherTwoTextures = mesh(2);
    std::vector<std::string> journal;
    ProbeNode notAMesh(&journal);

    // Before each draw numTextures is overwritten with 99, so the value read
    // afterwards tells whether the draw sent it.
    struct Draw {
        const char* what;
        NodeRenderable* renderable;
        GLint numTextures;
    };
    // Worked through: after the first draw the count is 0, so bare again sends nothing and 99
    // stays; two textures sends 2; a second two-texture mesh leaves 99; a renderable that is not a
    // mesh and a null one both resend the last count, 2; bare then sends 0.
    const std::vector<Draw> draws = {
        {"a second mesh with no textures: unchanged", bare, 99},
        {"two textures: changed", twoTextures, 2},
        {"another mesh with two: unchanged", otherTwoTextures, 99},
        {"not a mesh: the last count again", &notAMesh, 2},
        {"nothing drawn: the last count again", nullptr, 2},
        {"no textures: changed", bare, 0},
    };

    // The first draw of a bare mesh binds nothing and leaves the count at 0.
    glBindTexture(GL_TEXTURE_2D, 0);
    // Nothing is bound on unit 0 beforehand, and a bare mesh binds nothing.
    shader->clean(&matrixStack, &renderOptions, bare);
    EXPECT_EQ(uniformInt(shader->programId, "numTextures"), 0);
    EXPECT_EQ(boundTexture(0), 0u);

    for (const Draw& draw : draws) {
        SCOPED_TRACE(draw.what);
        // The marker value: any count the draw sends overwrites it.
        glUniform1i(glGetUniformLocation(shader->programId, "numTextures"), 99);
        shader->clean(&matrixStack, &renderOptions, draw.renderable);
        EXPECT_EQ(uniformInt(shader->programId, "numTextures"), draw.numTextures);
        // Left clean: a shader with a texture component configures every component at every draw anyway.
        EXPECT_FALSE(shader->isDirty);
    }
    // No draw in the table raised a GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The units never change, so the sampler elements are set once, when the
// program is linked, and draws leave them alone.
TEST_F(ShaderUniformsTest, SamplerElementsPointAtSuccessiveUnitsFromTheLinkOn) {
    // Reading every element keeps the whole sampler array active in the program.
    const std::string readAll = "outColor += texture(textureSampler[1], fragUV) + texture(textureSampler[2], fragUV)"
                                " + texture(textureSampler[3], fragUV) + texture(textureSampler[4], fragUV);\n";
    ComponentShaderBase* shader = make({Kind::MVP, Kind::Texture}, readAll);
    // Element i must hold unit i.
    const auto expectUnits = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int i = 0; i < 5; ++i) {
            const std::string element = "textureSampler[" + std::to_string(i) + "]";
            // An ASSERT inside the lambda returns from the lambda only, so the caller's later
            // checks still run.
            ASSERT_NE(glGetUniformLocation(shader->programId, element.c_str()), -1);
            EXPECT_EQ(uniformInt(shader->programId, element), i) << "element " << i;
        }
    };
    expectUnits("linked");

    // More textures than samplers: every one is bound, the program reads five.
    for (const int count : {2, 5, 6}) {
        SCOPED_TRACE(count);
        MeshInterface* drawn = mesh(count);
        // With 6 textures, all six units from 0 to 5 are bound and numTextures reads 6, though
        // only five sampler elements exist.
        shader->clean(&matrixStack, &renderOptions, drawn);

        EXPECT_EQ(uniformInt(shader->programId, "numTextures"), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(boundTexture(i), drawn->textures[static_cast<std::size_t>(i)]->textureId) << "unit " << i;
        }
        // Drawing did not rewrite the elements.
        expectUnits("drawn");
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // A reload links a new program, whose elements start at 0 again.
    shader->unload();
    shader->load();
    glUseProgram(shader->programId);
    expectUnits("reloaded");
}

// The driver puts other uniforms right after the first sampler element (most
// elements are unused and dropped), so a sampler write aimed at "location + i"
// would land on them.
TEST_F(ShaderUniformsTest, SamplerUploadsLeaveTheNeighbouringUniformsAlone) {
    // The values checked below are the constructor values from make and the mesh's count of 3; any
    // other value means a sampler write landed on them.
    ComponentShaderBase* background = make({Kind::MVP, Kind::Texture, Kind::Tint, Kind::Alpha, Kind::DepthOffset});
    const GLuint program = background->programId;
    background->clean(&matrixStack, &renderOptions, mesh(3));
    EXPECT_EQ(uniformInt(program, "textureSampler[0]"), 0);
    EXPECT_EQ(uniformInt(program, "numTextures"), 3);
    EXPECT_FLOAT_EQ(uniformFloat(program, "tintRed"), 0.25f);
    EXPECT_FLOAT_EQ(uniformFloat(program, "tintGreen"), 0.5f);
    EXPECT_FLOAT_EQ(uniformFloat(program, "tintBlue"), 0.75f);
    EXPECT_FLOAT_EQ(uniformFloat(program, "alpha"), 0.5f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Here the sampler comes from the text component's declarations, and the neighbours checked
    // are the count and textColor.
    auto* text = new ComponentShaderText(true);
    text->incrementReferenceCount();
    shaders.push_back(text);
    glUseProgram(text->programId);
    // Set before the draw, so textColor must still read this value after the sampler upload.
    text->textComponent->textColor = glm::vec4(0.1f, 0.2f, 0.3f, 0.4f);
    text->clean(&matrixStack, &renderOptions, mesh(2));
    EXPECT_EQ(uniformInt(text->programId, "textureSampler[0]"), 0);
    EXPECT_EQ(uniformInt(text->programId, "numTextures"), 2);
    EXPECT_EQ(uniformVec4(text->programId, "textColor"), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderUniformsTest, OnlyTheFirstTextureReachesTheOutput) {
    ComponentShaderBase* shader = make({Kind::MVP, Kind::Texture});
    renderOptions.shader = shader;
    // Vertices are yellow (255, 255, 0); 0 textures keeps that, and 1 multiplies it by red to give
    // (255, 0, 0). A green second texture would change the result, yet 2 and 6 textures still give
    // red.
    struct Case {
        int textures;
        std::array<std::uint8_t, 4> colour;
    };
    // The vertices are yellow; the first texture is red, the second green.
    for (const Case& c : {Case{0, {255, 255, 0, 255}}, Case{1, {255, 0, 0, 255}}, Case{2, {255, 0, 0, 255}},
                          Case{6, {255, 0, 0, 255}}}) {
        SCOPED_TRACE(c.textures);
        MeshInterface* quad = mesh(c.textures);
        // Binds the quad's attributes to this program's locations before drawing.
        quad->setUpVertexAttributes(shader);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        quad->render(&matrixStack, &renderOptions);
        EXPECT_EQ(pixel(width / 2, height / 2), c.colour);
    }
}

// The offset is shared across shaders within a step. Each send lowers it by 0.00001, whichever
// shader sends, so first, second, first get 0, -0.00001, -0.00002. When cycles moves to 6 it
// starts again at 0.
TEST_F(ShaderUniformsTest, DepthOffsetStepsDownWithinAStepAcrossShaders) {
    ComponentShaderBase* first = make({Kind::MVP, Kind::DepthOffset, Kind::Texture});
    ComponentShaderBase* second = make({Kind::MVP, Kind::DepthOffset, Kind::Texture});
    struct Send {
        ComponentShaderBase* shader;
        std::uint64_t cycles;
        float offset;
    };
    const std::vector<Send> sends = {
        {first, 5, 0.0f},       {second, 5, -0.00001f}, {first, 5, -0.00002f},
        {second, 6, 0.0f},      {first, 6, -0.00001f},
    };
    int index = 0;
    for (const Send& send : sends) {
        SCOPED_TRACE(index++);
        // The depth offset follows this global step counter.
        orva::step.cycles = send.cycles;
        glUseProgram(send.shader->programId);
        // Called directly, so each send configures the uniforms whatever the dirty flags say.
        send.shader->configureUniforms(&matrixStack, &renderOptions, nullptr);
        EXPECT_FLOAT_EQ(uniformFloat(send.shader->programId, "depthOffset"), send.offset);
    }
}

TEST_F(ShaderUniformsTest, TintAndAlphaAreSentWhileDirty) {
    ComponentShaderBase* shader = make({Kind::MVP, Kind::Tint, Kind::Alpha});
    // The indexes follow the kinds passed to make: 0 MVP, 1 Tint, 2 Alpha.
    auto* tint = static_cast<ShaderComponentTint*>(shader->components[1]);
    auto* alpha = static_cast<ShaderComponentAlpha*>(shader->components[2]);
    const GLuint program = shader->programId;

    // The first clean after load sends the constructor values.
    shader->clean(&matrixStack, &renderOptions, nullptr);
    EXPECT_FLOAT_EQ(uniformFloat(program, "tintRed"), 0.25f);
    EXPECT_FLOAT_EQ(uniformFloat(program, "tintGreen"), 0.5f);
    EXPECT_FLOAT_EQ(uniformFloat(program, "tintBlue"), 0.75f);
    EXPECT_FLOAT_EQ(uniformFloat(program, "alpha"), 0.5f);

    // Fields changed without marking anything dirty are not sent.
    tint->red = 1.0f;
    alpha->alpha = 0.125f;
    shader->clean(&matrixStack, &renderOptions, nullptr);
    EXPECT_FLOAT_EQ(uniformFloat(program, "tintRed"), 0.25f);
    EXPECT_FLOAT_EQ(uniformFloat(program, "alpha"), 0.5f);

    // Marking only alpha dirty sends alpha, not the changed red.
    alpha->isDirty = true;
    shader->clean(&matrixStack, &renderOptions, nullptr);
    EXPECT_FLOAT_EQ(uniformFloat(program, "alpha"), 0.125f);
    EXPECT_FLOAT_EQ(uniformFloat(program, "tintRed"), 0.25f);

    // makeDirty has every component configured, so the new red goes out.
    shader->makeDirty();
    shader->clean(&matrixStack, &renderOptions, nullptr);
    EXPECT_FLOAT_EQ(uniformFloat(program, "tintRed"), 1.0f);
}

TEST_F(ShaderUniformsTest, ATextShadersFirstDrawAfterReloadSendsColourCountAndMatrices) {
    auto* text = new ComponentShaderText(true);
    // Uses every matrix, so that the program keeps all four.
    text->components.push_back(new RecordingComponent(
        text, nullptr, 0, "\tfragVert = (projectionMat * viewMat * modelMat * vec4(aVertexPosition, 1.0)).xyz;\n",
        "outColor.x += fragVert.x;\n"));
    // The extra component's vertex line reads all three matrices and its output line reads
    // fragVert, so the driver keeps every matrix uniform active.
    adopt(text);
    MeshInterface* quad = mesh(1);
    // A draw before the reload: the quad's count of 1 has already been sent to the old program.
    text->clean(&matrixStack, &renderOptions, quad);

    // The new program holds none of the earlier values, and the quad still has one texture, so an
    // unchanged count must still be sent again.
    text->unload();
    text->load();
    const GLuint program = text->programId;
    glUseProgram(program);
    for (const char* name : {"modelMat", "viewMat", "projectionMat", "MVP"}) {
        ASSERT_NE(glGetUniformLocation(program, name), -1) << name;
    }
    matrixStack.setProjectionMatrix(glm::perspective(1.0f, 1.5f, 0.5f, 50.0f));
    matrixStack.setViewMatrix(glm::lookAt(glm::vec3(1, 2, 3), glm::vec3(0), glm::vec3(0, 1, 0)));
    matrixStack.applyMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(4, 5, 6)));
    text->textComponent->textColor = glm::vec4(1.0f, 0.5f, 0.25f, 0.75f);

    // The first clean of the new program must send the colour, the count, the texture binding and
    // all four matrices.
    text->clean(&matrixStack, &renderOptions, quad);
    EXPECT_EQ(uniformVec4(program, "textColor"), glm::vec4(1.0f, 0.5f, 0.25f, 0.75f));
    EXPECT_EQ(uniformInt(program, "numTextures"), 1);
    EXPECT_EQ(boundTexture(0), quad->textures[0]->textureId);
    expectMat4(uniformMat4(program, "modelMat"), matrixStack.currentModelMatrix);
    expectMat4(uniformMat4(program, "viewMat"), matrixStack.viewMatrix);
    expectMat4(uniformMat4(program, "projectionMat"), matrixStack.projectionMatrix);
    // MVP must equal the product the stack computes in getMVP.
    expectMat4(uniformMat4(program, "MVP"), matrixStack.getMVP());
}
