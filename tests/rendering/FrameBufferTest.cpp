/*
 * Exercises the frame buffer classes against a live GL context: the static bind stack kept by
 * FrameBufferInterface, colour and depth read-backs, GL object lifetime across load, unload and
 * destruction, FBOTexture copies of a channel, and RenderSurface drawing a texture over the whole
 * viewport. The helpers read GL bindings, clear a whole target or a band of rows through the
 * scissor, build one-channel RGBA frame buffers and copy getPixelData results into vectors. A
 * clip-space shader component skips every matrix, so a vertex at ±1 lands on the viewport edge and
 * window pixels can be checked by position.
 */
#include "DrawingFixture.h"
#include "FailingAllocations.h"
#include "GLContext.h"
#include "LogCapture.h"
#include "PixelTexture.h"

#include "rendering/FBOTexture.h"
#include "rendering/FrameBufferInterface.h"
#include "core/MatrixStack.h"
#include "rendering/MeshInterface.h"
#include "rendering/RenderOptions.h"
#include "rendering/RenderSurface.h"
#include "rendering/StandardFrameBuffer.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponent.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Rgba = std::array<int, 4>;

// Reads one integer GL state; it serves for object names and for GL_ACTIVE_TEXTURE, whose value is
// a unit enum rather than a name.
GLuint bound(GLenum binding) {
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return static_cast<GLuint>(name);
}

// Both targets are checked, so a pop that restored only the draw binding would fail here.
void expectBoundFrameBuffer(GLuint expected) {
    EXPECT_EQ(bound(GL_DRAW_FRAMEBUFFER_BINDING), expected);
    EXPECT_EQ(bound(GL_READ_FRAMEBUFFER_BINDING), expected);
}

// Colours come in 0..255 and are scaled to GL's 0..1 floats; 128 becomes about 0.502, which an
// 8-bit target stores back as 128.
void clearTo(const Rgba& c) {
    glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Clears only the rows [y, y + h) of the bound target.
void clearRows(int y, int h, const Rgba& c) {
    // The scissor test must be switched off again below, or every later clear would be clipped to
    // these rows.
    glEnable(GL_SCISSOR_TEST);
    // A width of 4096 is wider than any target in these tests, so each chosen row is cleared
    // across its full width.
    glScissor(0, y, 4096, h);
    clearTo(c);
    glDisable(GL_SCISSOR_TEST);
}

// Every channel built here uses colour attachment 0 with unsigned-byte components, so a frame
// buffer can hold only one of them.
FrameBufferChannel textureChannel(GLint internalFormat, unsigned channels, GLenum pixelFormat) {
    return {0, internalFormat, channels, GL_COLOR_ATTACHMENT0, GL_UNSIGNED_BYTE, pixelFormat, 0};
}

// Construction also loads it: the first test finds the stack empty and the window bound straight
// afterwards.
std::unique_ptr<FrameBufferInterface> rgbaFrameBuffer(unsigned w, unsigned h) {
    return std::make_unique<FrameBufferInterface>(std::vector<FrameBufferChannel>{textureChannel(GL_RGBA8, 4, GL_RGBA)},
                                                  w, h, false);
}

// The read-back of a channel, which the caller owns and frees.
std::vector<std::uint8_t> pixelsOf(FrameBufferInterface& frameBuffer, unsigned channelIndex) {
    unsigned char* raw = frameBuffer.getPixelData(channelIndex);
    const FrameBufferChannel& channel = frameBuffer.channels[channelIndex];
    // The size is channels × width × height with no row padding; a 5 × 3 RGB channel gives 45
    // bytes.
    std::vector<std::uint8_t> bytes(raw, raw + std::size_t{channel.channels} * frameBuffer.width * frameBuffer.height);
    // The raw buffer is released here with std::free once its bytes have been copied.
    std::free(raw);
    return bytes;
}

// Every pixel of a 4-byte-a-pixel read-back is the colour.
void expectAll(const std::vector<std::uint8_t>& bytes, const Rgba& c) {
    // A size that is not a multiple of 4 means the read-back was not 4 bytes a pixel; stopping
    // here avoids indexing past the end.
    ASSERT_EQ(bytes.size() % 4, 0u);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            // ASSERT ends the helper at the first mismatch, so one wrong colour is reported once
            // rather than for every pixel.
            ASSERT_EQ(bytes[i + k], c[k]) << "pixel " << i / 4 << " channel " << k;
        }
    }
}

// Only red, green and blue are compared, each within 2 of 255 to absorb rounding; alpha is never
// checked.
void expectColour(const std::array<std::uint8_t, 4>& actual, const Rgba& expected, const std::string& where) {
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[k], expected[k], 2) << where << " channel " << k;
    }
}

// Positions pass straight through as clip space; the colour is either the
// vertex colour or texture unit 0 at the vertex UVs.
class ClipSpaceComponent : public ShaderComponent {
public:
    // Decides both whether the sampler uniform is declared and whether the output comes from the
    // texture or the vertex colour.
    bool sampleTexture;

    ClipSpaceComponent(ComponentShaderBase* shader, bool sampleTexture)
        : ShaderComponent(shader), sampleTexture(sampleTexture) {}

    std::string vertexDeclarationsText() override { return ""; }
    std::string fragmentDeclarationsText() override { return sampleTexture ? "uniform sampler2D picture;\n" : ""; }
    // The position is used as clip space directly, so no MatrixStack is needed and
    // configureUniforms can stay empty.
    std::string vertexBodyText() override { return "gl_Position = vec4(aVertexPosition, 1.0);\n"; }
    std::string fragmentBodyText() override { return ""; }
    std::string outColorText() override {
        // fragUV and fragColor are declared by neither of this component's declaration texts; the
        // shader compiles only because the base shader's text supplies them. The sampler is never
        // set, so it keeps GLSL's default of unit 0.
        return sampleTexture ? "outColor = texture(picture, fragUV);\n" : "outColor = fragColor;\n";
    }
    void configureUniforms(MatrixStack*, RenderOptions*, NodeRenderable*) override {}
};

// A compiled shader of one clip-space component; loaded by whoever uses it.
ComponentShaderBase* clipSpaceShader(bool sampleTexture) {
    // The shader is compiled but not loaded: RenderSurface loads it on its first draw, and tests
    // that keep it for their own use call load themselves.
    auto* shader = new ComponentShaderBase(true);
    shader->components.push_back(new ClipSpaceComponent(shader, sampleTexture));
    shader->compileShader();
    return shader;
}

// Neither fixture adds anything to GLContextTest; the separate names only group the tests.
class FrameBufferTest : public GLContextTest {};

class FBOTextureTest : public GLContextTest {};

// Adds to DrawingFixture a 2 × 2 test picture and the check that it covers the 64 × 64 window
// upright.
class RenderSurfaceTest : public DrawingFixture {
protected:
    // Bottom row: red, blue; top row: green, white (rows first to last, as GL stores them).
    static std::unique_ptr<ProgrammaticTexture> cornerTexture() {
        std::unique_ptr<ProgrammaticTexture> texture(pixelTexture(
            2, 2, 4, {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255}));
        // Loaded before it is returned, so callers can pass textureId to a draw straight away.
        texture->load();
        return texture;
    }

    // Each texel spreads over a 32 × 32 quarter of the window, so (8, 8) and (56, 56) sit well
    // inside the bottom-left and top-right quarters, away from the filtered edges. Row 0 of the
    // texture has to land at the bottom of the window.
    void expectCorners() {
        expectColour(pixel(8, 8), {255, 0, 0, 255}, "bottom left");
        expectColour(pixel(56, 8), {0, 0, 255, 255}, "bottom right");
        expectColour(pixel(8, 56), {0, 255, 0, 255}, "top left");
        expectColour(pixel(56, 56), {255, 255, 255, 255}, "top right");
    }
};

} // namespace

// ---- The bind stack ----

TEST_F(FrameBufferTest, PoppingRebindsTheEnclosingFrameBufferThenTheWindow) {
    auto a = rgbaFrameBuffer(4, 4);
    // Loading binds and pops: the stack is empty again and the window bound.
    EXPECT_TRUE(FrameBufferInterface::frameBufferStack.empty());
    expectBoundFrameBuffer(0);

    // Puts A on the stack and binds it, so B is created while A's pass is open.
    a->bindFrameBuffer();
    // Made inside A's pass, B's load hands the binding back to A.
    auto b = rgbaFrameBuffer(4, 4);
    expectBoundFrameBuffer(a->frameBufferId);
    b->bindFrameBuffer();
    expectBoundFrameBuffer(b->frameBufferId);
    // Two entries, A and B; B's own load pushed and popped itself and left nothing behind.
    EXPECT_EQ(FrameBufferInterface::frameBufferStack.size(), 2u);

    // Each pop rebinds whatever is now on top, and the window (name 0) once the stack is empty.
    FrameBufferInterface::popFramebuffer();
    expectBoundFrameBuffer(a->frameBufferId);
    FrameBufferInterface::popFramebuffer();
    expectBoundFrameBuffer(0);

    b->bindFrameBuffer();
    FrameBufferInterface::popFramebuffer();
    // Popping an empty stack changes nothing: the window stays bound and no entry appears.
    FrameBufferInterface::popFramebuffer(); // already empty
    expectBoundFrameBuffer(0);
    EXPECT_TRUE(FrameBufferInterface::frameBufferStack.empty());
}

TEST_F(FrameBufferTest, NestedPassesEachKeepTheirOwnPixels) {
    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    // The window is cleared before any frame buffer exists, so the check on it at the end shows
    // that neither nested pass drew into it.
    clearTo(blue);
    auto a = rgbaFrameBuffer(8, 8);
    auto b = rgbaFrameBuffer(8, 8);

    a->bindFrameBuffer();
    clearTo(red);
    // Binding B while A is still open must not disturb A's red pixels.
    b->bindFrameBuffer();
    clearTo(green);
    FrameBufferInterface::popFramebuffer();
    FrameBufferInterface::popFramebuffer();

    expectBoundFrameBuffer(0);
    expectAll(pixelsOf(*a, 0), red);
    expectAll(pixelsOf(*b, 0), green);
    expectColour(pixel(10, 10), blue, "window");
}

// ---- Attachments and read-backs ----

TEST_F(FrameBufferTest, StandardFrameBufferMatchesTheWindowWithColourAndDepth) {
    // Takes its 64 × 64 size from the fixture's window and attaches two channels: a texture for
    // colour and a render buffer for depth.
    StandardFrameBuffer frameBuffer(false);
    EXPECT_EQ(frameBuffer.width, 64u);
    EXPECT_EQ(frameBuffer.height, 64u);
    ASSERT_EQ(frameBuffer.channels.size(), 2u);
    EXPECT_TRUE(glIsTexture(frameBuffer.channels[0].id));
    EXPECT_TRUE(glIsRenderbuffer(frameBuffer.channels[1].id));

    frameBuffer.bindFrameBuffer();
    // Completeness is queried while the frame buffer is bound, because glCheckFramebufferStatus
    // reports on the bound draw target.
    EXPECT_EQ(glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f);
    glClearDepth(1.0);
    // Colour and depth are cleared together, so the depth buffer holds 1.0 everywhere before it is
    // read back.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Only the two bottom rows take the second colour; the top row keeps the first clear, alpha 40
    // included.
    clearRows(0, 2, {200, 100, 50, 255});
    FrameBufferInterface::popFramebuffer();

    const std::vector<std::uint8_t> colour = pixelsOf(frameBuffer, 0);
    ASSERT_EQ(colour.size(), 64u * 64u * 4u);
    // The bottom row comes first.
    const std::vector<std::uint8_t> bottom(colour.begin(), colour.begin() + 4);
    // The last 4 bytes are pixel (63, 63) in the top row, which the row clear did not touch.
    const std::vector<std::uint8_t> top(colour.end() - 4, colour.end());
    EXPECT_EQ(bottom, (std::vector<std::uint8_t>{200, 100, 50, 255}));
    EXPECT_EQ(top, (std::vector<std::uint8_t>{10, 20, 30, 40}));

    // The depth render buffer is read through its frame buffer: cleared to the far plane.
    const std::vector<std::uint8_t> depth = pixelsOf(frameBuffer, 1);
    // Depth is read back at 1 byte a pixel, so 64 × 64 bytes, and a depth of 1.0 becomes 255.
    ASSERT_EQ(depth.size(), 64u * 64u);
    EXPECT_EQ(depth.front(), 255);
    EXPECT_EQ(depth.back(), 255);

    EXPECT_THROW(frameBuffer.getPixelData(5), std::out_of_range);
    // With two channels, 2 is the first index past the end; both it and 5 must throw rather than
    // read.
    EXPECT_THROW(frameBuffer.getPixelData(2), std::out_of_range);
}

TEST_F(FrameBufferTest, StandardFrameBufferTakesTheSizeOfTheCurrentContextsWindow) {
    const struct {
        int width;
        int height;
    } cases[] = {{40, 24}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        GLFWwindow* other = glfwCreateWindow(c.width, c.height, "other", nullptr, nullptr);
        ASSERT_NE(other, nullptr);
        // The new context must be current, because StandardFrameBuffer takes its size from the
        // window of the current context.
        glfwMakeContextCurrent(other);
        {
            // The inner scope destroys the frame buffer while its own context is still current and
            // before that window is destroyed.
            StandardFrameBuffer frameBuffer(false);
            EXPECT_EQ(frameBuffer.width, static_cast<unsigned>(c.width));
            EXPECT_EQ(frameBuffer.height, static_cast<unsigned>(c.height));
            // Attached even when the window is as small as the starting size.
            EXPECT_TRUE(glIsTexture(frameBuffer.channels[0].id));
            EXPECT_TRUE(glIsRenderbuffer(frameBuffer.channels[1].id));
            EXPECT_EQ(pixelsOf(frameBuffer, 0).size(), std::size_t{4} * c.width * c.height);
        }
        // The fixture's window is made current again before the other one goes, so later cases and
        // tests draw in the usual context.
        glfwMakeContextCurrent(window);
        glfwDestroyWindow(other);
    }
}

TEST_F(FrameBufferTest, OddWidthReadBacksAreTightRowsAndLeaveThePackAlignment) {
    const struct {
        const char* name;
        GLint internalFormat;
        unsigned channels;
        GLenum pixelFormat;
    } cases[] = {
        {"one byte", GL_R8, 1, GL_RED},
        {"three bytes", GL_RGB8, 3, GL_RGB},
        {"four bytes", GL_RGBA8, 4, GL_RGBA},
    };
    // Rows of 5 pixels are 5, 15 or 20 bytes; the first two are not multiples of 4 or 8, so any
    // row padding in the read-back would shift the bytes that follow.
    const unsigned w = 5;
    const unsigned h = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBufferInterface frameBuffer({textureChannel(c.internalFormat, c.channels, c.pixelFormat)}, w, h, false);
        frameBuffer.bindFrameBuffer();
        for (unsigned row = 0; row < h; ++row) {
            // Rows 0, 1 and 2 take 40, 80 and 120 in every component, so each byte shows which row
            // it came from.
            const int v = 40 * static_cast<int>(row + 1);
            clearRows(static_cast<int>(row), 1, {v, v, v, v});
        }
        FrameBufferInterface::popFramebuffer();

        // With an alignment of 8, GL would pad a 5-byte row to 8 bytes; getPixelData must still
        // return tight rows and must hand this setting back unchanged, which is checked below.
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        const std::vector<std::uint8_t> bytes = pixelsOf(frameBuffer, 0);
        for (unsigned row = 0; row < h; ++row) {
            for (unsigned i = 0; i < w * c.channels; ++i) {
                // Byte i of a row sits at row × w × channels + i; in the RGB case row 2 starts at
                // byte 30.
                ASSERT_EQ(bytes[row * w * c.channels + i], 40 * (row + 1)) << "row " << row << " byte " << i;
            }
        }
        GLint alignment = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 8);
    }
}

// ---- Lifetime of the GL objects ----

TEST_F(FrameBufferTest, LoadingAgainReplacesEveryObjectAndDestructionLeavesNone) {
    auto frameBuffer = std::make_unique<StandardFrameBuffer>(false);
    const GLuint oldFrameBuffer = frameBuffer->frameBufferId;
    const GLuint oldTexture = frameBuffer->channels[0].id;
    const GLuint oldRenderBuffer = frameBuffer->channels[1].id;

    // A new size followed by load must rebuild every object at 16 × 8.
    frameBuffer->width = 16;
    frameBuffer->height = 8;
    frameBuffer->load();
    EXPECT_TRUE(frameBuffer->loaded);
    // Loading binds and then pops, so it leaves no entry on the stack.
    EXPECT_TRUE(FrameBufferInterface::frameBufferStack.empty());
    // A name may come back for the new object; otherwise the old one must be gone.
    EXPECT_TRUE(frameBuffer->frameBufferId == oldFrameBuffer || !glIsFramebuffer(oldFrameBuffer));
    EXPECT_TRUE(frameBuffer->channels[0].id == oldTexture || !glIsTexture(oldTexture));
    EXPECT_TRUE(frameBuffer->channels[1].id == oldRenderBuffer || !glIsRenderbuffer(oldRenderBuffer));
    // 16 × 8 pixels at 4 bytes each gives 512 bytes, showing the new size took effect.
    EXPECT_EQ(pixelsOf(*frameBuffer, 0).size(), 16u * 8u * 4u);

    const GLuint frameBufferId = frameBuffer->frameBufferId;
    const GLuint textureId = frameBuffer->channels[0].id;
    const GLuint renderBufferId = frameBuffer->channels[1].id;
    // Unloading deletes the frame buffer, texture and render buffer and sets each stored name to
    // 0.
    frameBuffer->unload();
    EXPECT_FALSE(frameBuffer->loaded);
    EXPECT_EQ(frameBuffer->frameBufferId, 0u);
    EXPECT_EQ(frameBuffer->channels[0].id, 0u);
    EXPECT_EQ(frameBuffer->channels[1].id, 0u);
    EXPECT_FALSE(glIsFramebuffer(frameBufferId));
    EXPECT_FALSE(glIsTexture(textureId));
    EXPECT_FALSE(glIsRenderbuffer(renderBufferId));

    frameBuffer->load();
    const GLuint lastFrameBuffer = frameBuffer->frameBufferId;
    const GLuint lastTexture = frameBuffer->channels[0].id;
    const GLuint lastRenderBuffer = frameBuffer->channels[1].id;
    // Destroying a loaded frame buffer has to delete the same three objects that unload does.
    frameBuffer.reset();
    EXPECT_FALSE(glIsFramebuffer(lastFrameBuffer));
    EXPECT_FALSE(glIsTexture(lastTexture));
    EXPECT_FALSE(glIsRenderbuffer(lastRenderBuffer));
}

// ---- FBOTexture ----

TEST_F(FBOTextureTest, RefreshCopiesTheChannelIntoItsOwnPixels) {
    const Rgba first{255, 128, 0, 255};
    const Rgba second{0, 64, 192, 128};
    auto frameBuffer = rgbaFrameBuffer(3, 2);
    frameBuffer->bindFrameBuffer();
    clearTo(first);
    FrameBufferInterface::popFramebuffer();

    // Construction reads channel 0 back into data and uploads it to a texture of its own; 3 × 2
    // gives 6 pixels and 24 bytes.
    std::unique_ptr<FBOTexture> texture(new FBOTexture(frameBuffer.get()));
    EXPECT_TRUE(texture->loaded);
    EXPECT_EQ(texture->width, 3u);
    EXPECT_EQ(texture->height, 2u);
    EXPECT_EQ(texture->channels, 4u);
    EXPECT_EQ(texture->numPixels, 6u);
    EXPECT_EQ(texture->numBytes, 24u);
    ASSERT_NE(texture->data, nullptr);
    expectAll(std::vector<std::uint8_t>(texture->data, texture->data + 24), first);
    // A texture of its own, not the attachment.
    EXPECT_TRUE(glIsTexture(texture->textureId));
    EXPECT_NE(texture->textureId, frameBuffer->channels[0].id);

    frameBuffer->bindFrameBuffer();
    clearTo(second);
    FrameBufferInterface::popFramebuffer();
    // A copy: the frame buffer's new picture arrives only with the next refresh.
    expectAll(std::vector<std::uint8_t>(texture->data, texture->data + 24), first);
    const GLuint oldTexture = texture->textureId;
    // refresh reads the channel again and uploads it; it may keep the texture name or delete the
    // old texture and make a new one.
    texture->refresh();
    expectAll(std::vector<std::uint8_t>(texture->data, texture->data + 24), second);
    EXPECT_TRUE(texture->textureId == oldTexture || !glIsTexture(oldTexture));

    // The GL texture carries the new pixels too.
    std::vector<std::uint8_t> uploaded(24);
    glBindTexture(GL_TEXTURE_2D, texture->textureId);
    // Rows of 3 RGBA pixels are 12 bytes, so alignment 1 packs exactly the 24 bytes the vector
    // holds.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
    expectAll(uploaded, second);

    const GLuint lastTexture = texture->textureId;
    // Destroying the FBOTexture deletes its texture.
    texture.reset();
    EXPECT_FALSE(glIsTexture(lastTexture));
}

TEST_F(FBOTextureTest, AChannelOutsideTheFrameBufferThrowsAndLeavesTheCopy) {
    const Rgba colour{1, 2, 3, 4};
    auto frameBuffer = rgbaFrameBuffer(2, 2);
    frameBuffer->bindFrameBuffer();
    clearTo(colour);
    FrameBufferInterface::popFramebuffer();
    std::unique_ptr<FBOTexture> texture(new FBOTexture(frameBuffer.get()));

    // The frame buffer has only channel 0, so index 1 is out of range.
    texture->channelIndex = 1;
    EXPECT_THROW(texture->refresh(), std::out_of_range);
    // After the throw, the 2 × 2 × 4 = 16-byte copy and the texture from construction are still in
    // place.
    EXPECT_EQ(texture->numBytes, 16u);
    ASSERT_NE(texture->data, nullptr);
    expectAll(std::vector<std::uint8_t>(texture->data, texture->data + 16), colour);
    EXPECT_TRUE(glIsTexture(texture->textureId));
}

TEST_F(FBOTextureTest, AReadBackWithoutMemoryIsReportedAndLeavesAnEmptyCopy) {
    auto frameBuffer = rgbaFrameBuffer(3, 2);
    std::unique_ptr<FBOTexture> texture(new FBOTexture(frameBuffer.get()));
    LogCapture log;
    {
        // Inside this scope allocations are refused: one for the direct read-back and one for
        // refresh's read-back, which is why two refusals are counted.
        FailingAllocations failing;
        EXPECT_EQ(frameBuffer->getPixelData(0), nullptr);
        texture->refresh();
        EXPECT_EQ(failing.refused(), 2);
    }
    EXPECT_EQ(log.texts(Log::Level::Error),
              std::vector<std::string>(2, "Frame buffer read-back of 24 bytes could not be allocated."));
    // A failed refresh leaves an empty copy with no data and zero sizes rather than the old
    // pixels.
    EXPECT_EQ(texture->data, nullptr);
    EXPECT_EQ(texture->width, 0u);
    EXPECT_EQ(texture->numBytes, 0u);

    // With memory again the next refresh copies the channel as before.
    texture->refresh();
    ASSERT_NE(texture->data, nullptr);
    EXPECT_EQ(texture->numBytes, 24u);
    // Recovery must leave no GL error pending.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- RenderSurface ----

TEST_F(RenderSurfaceTest, ATextureLandsUprightOverTheWholeViewport) {
    auto texture = cornerTexture();
    RenderSurface surface(clipSpaceShader(true));
    // A single quad of four vertices indexed 0 to 3 covers the viewport.
    EXPECT_EQ(surface.polygonalDrawMode, static_cast<GLenum>(GL_QUADS));
    ASSERT_EQ(surface.vertices.size(), 4u);
    EXPECT_EQ(surface.indices, (std::vector<std::uint32_t>{0, 1, 2, 3}));

    // A black clear, so any pixel the quad misses would fail the corner checks.
    clearTo({0, 0, 0, 255});
    surface.render(texture->textureId);
    expectCorners();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderSurfaceTest, ASceneDrawnIntoAFrameBufferIsShownUpright) {
    StandardFrameBuffer frameBuffer(false);
    ComponentShaderBase* sceneShader = keep(clipSpaceShader(false));
    sceneShader->load();
    {
        // A green quad over the upper half of the picture.
        TriMesh scene(false);
        // Two triangles spanning clip-space y from 0 to 1, which is the upper half of the target.
        for (const auto& corner : std::vector<std::array<float, 2>>{{-1, 0}, {1, 0}, {1, 1}, {-1, 0}, {1, 1}, {-1, 1}}) {
            scene.pushVertex(Vertex(corner[0], corner[1], 0, 0, 1, 0, 1));
        }
        // Attributes are bound to the scene shader before its first render.
        scene.setUpVertexAttributes(sceneShader);
        MatrixStack stack;
        RenderOptions options;
        options.shader = sceneShader;

        frameBuffer.bindFrameBuffer();
        clearTo({255, 0, 0, 255});
        // Drawn inside the frame buffer's pass, so the red clear and the quad go to its colour
        // texture and not the window.
        scene.render(&stack, &options);
        FrameBufferInterface::popFramebuffer();
    }

    RenderSurface surface(clipSpaceShader(true));
    clearTo({0, 0, 255, 255});
    // The frame buffer's colour texture is drawn over the window; green must come out at the top
    // and red at the bottom, so nothing is flipped vertically.
    surface.render(frameBuffer.channels[0].id);
    expectColour(pixel(32, 60), {0, 255, 0, 255}, "top");
    expectColour(pixel(32, 4), {255, 0, 0, 255}, "bottom");
}

TEST_F(RenderSurfaceTest, DrawingLeavesBlendingOnTheDepthTestAsItWasAndTheBindingsRestored) {
    auto texture = cornerTexture();
    auto other = cornerTexture();
    RenderSurface surface(clipSpaceShader(true));
    ComponentShaderBase* otherShader = keep(clipSpaceShader(false));
    otherShader->load();
    // A real vertex array, so the check after the draw can tell a restored binding from 0.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);

    const struct {
        const char* name;
        bool blend;
        bool depth;
    } cases[] = {{"neither", false, false}, {"blend only", true, false}, {"depth only", false, true}, {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        c.depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glUseProgram(otherShader->programId);
        glBindVertexArray(vao);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, other->textureId);
        // Unit 2 is left active so the test can see that the draw hands it back after using unit
        // 0.
        glActiveTexture(GL_TEXTURE2);

        // Cleared to the near plane: with the depth test left on, the quad would be hidden.
        glClearDepth(0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        surface.render(texture->textureId);
        expectCorners();

        // Blending is on after the draw in every case, even when it started off; the depth test
        // returns to its starting state.
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.depth);
        EXPECT_EQ(bound(GL_CURRENT_PROGRAM), otherShader->programId);
        EXPECT_EQ(bound(GL_VERTEX_ARRAY_BINDING), vao);
        EXPECT_EQ(bound(GL_ACTIVE_TEXTURE), static_cast<GLuint>(GL_TEXTURE2));
        // GL_TEXTURE_BINDING_2D reports only the active unit, so unit 0 is selected first to check
        // what the draw used.
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(bound(GL_TEXTURE_BINDING_2D), other->textureId);
    }
    // Depth clear value, program and vertex array go back to their defaults, and the array is
    // deleted so no test inherits them.
    glClearDepth(1.0);
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
}

TEST_F(RenderSurfaceTest, AfterAnUnloadTheNextDrawRebuildsTheQuad) {
    auto texture = cornerTexture();
    ComponentShaderBase* shader = keep(clipSpaceShader(true)); // watched after the surface is gone
    {
        RenderSurface surface(shader);
        // Two references while the surface holds one of them.
        EXPECT_EQ(shader->referenceCount, 2);
        const GLuint oldVao = surface.vaoId;
        // Unloading the surface also unloads its shader and deletes the vertex array.
        surface.unload();
        EXPECT_FALSE(surface.loaded);
        EXPECT_FALSE(shader->loaded);
        EXPECT_EQ(surface.vaoId, 0u);
        EXPECT_FALSE(glIsVertexArray(oldVao));

        clearTo({0, 0, 0, 255});
        // The draw reloads both the surface and the shader before it renders.
        surface.render(texture->textureId);
        EXPECT_TRUE(surface.loaded);
        EXPECT_TRUE(shader->loaded);
        expectCorners();
    }
    // The surface's reference went with it.
    EXPECT_EQ(shader->referenceCount, 1);
}

TEST_F(RenderSurfaceTest, AStaleObjectIsReportedAndNothingIsDrawn) {
    const struct {
        const char* name;
        GLuint RenderSurface::*object;
        Log::Level level;
        const char* message;
    } cases[] = {
        {"vertex array", &RenderSurface::vaoId, Log::Level::Warning, "Mesh VAO is invalid"},
        {"vertex buffer", &RenderSurface::vboId, Log::Level::Error, "Mesh VBO is invalid"},
        {"index buffer", &RenderSurface::iboId, Log::Level::Error, "Mesh IBO is invalid"},
    };
    auto texture = cornerTexture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        RenderSurface surface(clipSpaceShader(true));
        // Through the member pointer, each case deletes one of the surface's objects behind its
        // back.
        GLuint& name = surface.*c.object;
        if (c.object == &RenderSurface::vaoId) {
            glDeleteVertexArrays(1, &name);
        } else {
            glDeleteBuffers(1, &name);
        }
        clearTo({0, 0, 0, 255});
        surface.render(texture->textureId);
        // A missing vertex array is logged as a warning, a missing buffer as an error.
        EXPECT_TRUE(log.contains(c.level, c.message));
        // Still black: nothing was drawn.
        expectColour(pixel(8, 8), {0, 0, 0, 255}, "untouched");
        // The rest go by hand, so the destructor meets no stale name.
        glDeleteVertexArrays(1, &surface.vaoId);
        // GL silently ignores a name that is already deleted, so deleting all three again is
        // harmless.
        glDeleteBuffers(1, &surface.vboId);
        glDeleteBuffers(1, &surface.iboId);
        surface.vaoId = surface.vboId = surface.iboId = 0;
    }
}
