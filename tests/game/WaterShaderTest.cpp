#include "DrawingFixture.h"
#include "FileContent.h"
#include "LogCapture.h"
#include "PixelTexture.h"
#include "ScratchDir.h"

#include "ShaderComponentWater.h"

#include "core/MatrixStack.h"
#include "core/Step.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"
#include "rendering/ProgrammaticTexture.h"
#include "rendering/RenderOptions.h"
#include "rendering/Shader.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentDepthOffset.h"
#include "shaders/ShaderComponentTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string stubNoise = "float cnoise(vec3 p){ return 0.0; }";

std::string shippedNoise() {
    return fileContent(std::string(TOWER_SOURCE_DIR) + "/assets/noise.glsl");
}

// A noise that is the same constant everywhere, so the wave is known.
std::string constantNoise(float value) {
    std::ostringstream text;
    text << "float cnoise(vec3 p){ return " << std::fixed << value << "; }";
    return text.str();
}

// The game's water shader: water, depth offset, texture with no discarding;
// compiled, not loaded, no reference taken.
ComponentShaderBase* waterShader() {
    auto* shader = new ComponentShaderBase(true);
    shader->components.push_back(new ShaderComponentWater(shader));
    shader->components.push_back(new ShaderComponentDepthOffset(shader));
    shader->components.push_back(new ShaderComponentTexture(shader, -1.0f));
    shader->compileShader();
    return shader;
}

struct Probe {
    int x;
    int y; // 0 is the bottom row
    Rgb colour;
};

class WaterShaderTest : public DrawingFixture {
protected:
    ScratchDir folder;
    MatrixStack stack;
    RenderOptions options;
    // Auto-release: the fixture holds a reference so the meshes cannot delete it.
    ProgrammaticTexture* cyan = nullptr;

    void SetUp() override {
        DrawingFixture::SetUp();
        cyan = pixelTexture(1, 1, 4, {0, 255, 255, 255});
        cyan->incrementReferenceCount();
        cyan->load();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    void TearDown() override {
        glDisable(GL_BLEND);
        cyan->decrementAndDelete();
        DrawingFixture::TearDown();
    }

    void useNoise(const std::string& text) { folder.write("assets/noise.glsl", text); }

    ComponentShaderBase* loadedWaterShader() {
        ComponentShaderBase* shader = keep(waterShader());
        shader->load();
        return shader;
    }

    // A quad over the middle of the viewport (-0.5 to 0.5 in clip space) whose
    // corners all carry the same texture coordinates and vertex alpha.
    std::unique_ptr<QuadMesh> quad(Shader* shader, float u, float v, float alpha) {
        std::unique_ptr<QuadMesh> mesh(MeshFactory::getPlaneMesh(0.5f, 0.5f, false));
        for (unsigned i = 0; i < 4; ++i) {
            mesh->setUV(i, u, v);
            mesh->vertices[i].alpha = alpha;
        }
        mesh->pushTexture(cyan);
        mesh->setUpVertexAttributes(shader);
        return mesh;
    }

    void draw(MeshInterface& mesh, Shader* shader, double time) {
        orva::lastTimestamp = time;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        options.shader = shader;
        mesh.render(&stack, &options);
    }
};

// The programs of the game's water shader, line by line.
const std::string waterDeclarationsHead =
    "#define SHADER_COMPONENT_MVP\n"
    "uniform mat4 modelMat;\n"
    "uniform mat4 viewMat;\n"
    "uniform mat4 projectionMat;\n"
    "uniform mat4 MVP;\n"
    "uniform float time;\n" +
    stubNoise + "\n";

const std::string expectedVertexProgram =
    "#version 150\n"
    "in vec3 aVertexPosition;\n"
    "in vec3 aVertexNormals;\n"
    "in vec4 aVertexColor;\n"
    "in vec2 aVertexUVs;\n"
    "out vec3 fragVert;\n"
    "out vec3 fragNormal;\n"
    "out vec4 fragColor;\n"
    "out vec2 fragUV;\n" +
    waterDeclarationsHead +
    "out float wave;\n"
    "#define SHADER_COMPONENT_TEXTURE\n"
    "void main(){\n"
    "\tfragVert= aVertexPosition;\n"
    "\tfragNormal = aVertexNormals;\n"
    "\tfragColor= aVertexColor;\n"
    "\tfragUV = aVertexUVs;\n"
    "\tgl_Position = MVP * vec4(aVertexPosition, 1.0);\n"
    "fragUV.x -= mod(fragUV.x, 1/32.f);\n"
    "fragUV.y -= mod(fragUV.y, 1/32.f);\n"
    "wave = (sin(fragUV.x * 32 + time) * cos(fragUV.y * 32 + time) + cnoise(vec3(fragUV * 16, time*0.2))  + "
    "cnoise(vec3(fragUV * 8, time*1.5))  + cnoise(vec3(fragUV * 4, time)) );\n"
    "gl_Position.y -= wave * 0.03;\n"
    "}";

const std::string expectedFragmentProgram =
    "#version 150\n"
    "in vec3 fragVert;\n"
    "in vec3 fragNormal;\n"
    "in vec4 fragColor;\n"
    "in vec2 fragUV;\n"
    "out vec4 outColor;\n" +
    waterDeclarationsHead +
    "in float wave;\n"
    "#define SHADER_COMPONENT_DEPTH_OFFSET\n"
    "uniform float depthOffset;\n"
    "#define SHADER_COMPONENT_TEXTURE\n"
    "uniform sampler2D textureSampler[5];\n"
    "uniform int numTextures;\n"
    "void main(){\n"
    "vec4 modFrag = fragColor;\n"
    "modFrag.a = wave*(cnoise(vec3(fragUV * 15, time*1.01)) + cnoise(vec3(fragUV * 31, time*1.29)));\n"
    "modFrag.a -= mod(modFrag.a, 0.25f);\n"
    "float d = distance(fragUV, vec2(0.5) ) * 3.f;\n"
    "modFrag.a -= d - mod(d, 0.1f);\n"
    "if(numTextures > 0){\n"
    "vec4 textureRes;\n"
    "\tif (numTextures > 0){\n"
    "\t\ttextureRes = vec4(texture(textureSampler[0], fragUV).rgba);\n"
    "\t}\n"
    "\tif (numTextures > 1){\n"
    "\t\ttextureRes = mix(textureRes, texture(textureSampler[1], fragUV).rgba, 0);\n"
    "\t}\n"
    "\tif (numTextures > 2){\n"
    "\t\ttextureRes = mix(textureRes, texture(textureSampler[2], fragUV).rgba, 0);\n"
    "\t}\n"
    "\tif (numTextures > 3){\n"
    "\t\ttextureRes = mix(textureRes, texture(textureSampler[3], fragUV).rgba, 0);\n"
    "\t}\n"
    "\tif (numTextures > 4){\n"
    "\t\ttextureRes = mix(textureRes, texture(textureSampler[4], fragUV).rgba, 0);\n"
    "\t}\n"
    "modFrag *= textureRes;\n"
    "}\n"
    "outColor = vec4(1);\n"
    "gl_FragDepth = gl_FragCoord.z + depthOffset;\n"
    "outColor *= modFrag;\n"
    "}";

} // namespace

TEST_F(WaterShaderTest, TheGamesCompositionGeneratesTheWaterTextsAndLinks) {
    useNoise(stubNoise);
    LogCapture log;
    ComponentShaderBase* shader = keep(waterShader());
    EXPECT_EQ(shader->vertexSource, expectedVertexProgram);
    EXPECT_EQ(shader->fragmentSource, expectedFragmentProgram);

    auto* water = static_cast<ShaderComponentWater*>(shader->components.front());
    EXPECT_EQ(water->timeLocation, -1);
    shader->load();
    EXPECT_TRUE(shader->hasProgram());
    EXPECT_TRUE(water->loaded);
    EXPECT_EQ(water->timeLocation, glGetUniformLocation(shader->programId, "time"));
    EXPECT_NE(water->timeLocation, -1);
    EXPECT_NE(water->mvpLocation, -1);

    shader->unload();
    EXPECT_FALSE(water->loaded);
    EXPECT_EQ(water->timeLocation, -1);
    EXPECT_EQ(water->mvpLocation, -1);
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
    EXPECT_TRUE(log.texts(Log::Level::Warning).empty());
}

TEST_F(WaterShaderTest, TheNoiseFileIsReadAgainForEveryTextAndAMissingOneIsReported) {
    useNoise("float cnoise(vec3 p){ return 1.0; }");
    ComponentShaderBase* shader = keep(waterShader());
    useNoise("float cnoise(vec3 p){ return 2.0; }");
    EXPECT_NE(shader->buildVertexShader().find("return 2.0;"), std::string::npos);
    EXPECT_NE(shader->buildFragmentShader().find("return 2.0;"), std::string::npos);
    EXPECT_NE(shader->vertexSource.find("return 1.0;"), std::string::npos) << "stored until compiled again";

    std::remove("assets/noise.glsl");
    LogCapture log;
    shader->compileShader();
    const std::vector<std::string> unreadable(2, "File \"assets/noise.glsl\" could not be opened for reading (No such file or directory).");
    EXPECT_EQ(log.texts(Log::Level::Error), unreadable) << "once for each stage";
    Log::throwOnError = true;
    EXPECT_EXIT(shader->compileShader(), testing::ExitedWithCode(1), "assets/noise.glsl");
}

// The shipped noise compiles in both stages and behaves as gradient noise: zero
// on the lattice, within -1..1 everywhere, varied and smooth in between.
TEST_F(WaterShaderTest, TheShippedNoiseIsSmoothBoundedGradientNoise) {
    useNoise(shippedNoise());
    LogCapture log;
    loadedWaterShader();
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());

    // Eight pixels per lattice step; the value n is written as n / 4 + 0.5.
    Shader probe;
    probe.loadFromSource("#version 150\n"
                         "in vec3 aVertexPosition;\n"
                         "void main() { gl_Position = vec4(aVertexPosition, 1.0); }\n",
                         "#version 150\n" + shippedNoise() +
                             "\nuniform float depth;\n"
                             "out vec4 outColor;\n"
                             "void main() {\n"
                             "    float n = cnoise(vec3((gl_FragCoord.xy - 0.5) / 8.0, depth));\n"
                             "    outColor = vec4(vec3(n * 0.25 + 0.5), 1.0);\n"
                             "}\n");
    probe.load();
    ASSERT_TRUE(probe.hasProgram());
    std::unique_ptr<QuadMesh> screen(MeshFactory::getPlaneMesh(1.0f, 1.0f, false));
    screen->setUpVertexAttributes(&probe);
    options.shader = &probe;
    const GLint depth = glGetUniformLocation(probe.programId, "depth");

    auto drawAt = [&](float z) {
        glUseProgram(probe.programId);
        glUniform1f(depth, z);
        glDisable(GL_BLEND);
        screen->render(&stack, &options);
        return readPixels(width, height);
    };
    auto value = [](const std::vector<std::uint8_t>& frame, int x, int y) {
        return (frame[(static_cast<std::size_t>(y) * width + x) * 4] / 255.0f - 0.5f) * 4.0f;
    };

    const std::vector<std::uint8_t> lattice = drawAt(3.0f);
    for (int y = 0; y < height; y += 8) {
        for (int x = 0; x < width; x += 8) {
            EXPECT_NEAR(value(lattice, x, y), 0.0f, 0.02f) << x << ", " << y;
        }
    }

    const std::vector<std::uint8_t> frame = drawAt(0.37f);
    float lowest = 1.0f;
    float highest = -1.0f;
    float steepest = 0.0f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float n = value(frame, x, y);
            lowest = std::min(lowest, n);
            highest = std::max(highest, n);
            if (x > 0) {
                steepest = std::max(steepest, std::abs(n - value(frame, x - 1, y)));
            }
            if (y > 0) {
                steepest = std::max(steepest, std::abs(n - value(frame, x, y - 1)));
            }
        }
    }
    EXPECT_GE(lowest, -1.05f);
    EXPECT_LE(highest, 1.05f);
    EXPECT_GT(highest - lowest, 0.8f) << "the noise hardly varies";
    // One pixel is an eighth of a lattice step; a gradient steeper than ~2.5
    // per step would be a crease or a jump.
    EXPECT_LT(steepest, 0.35f);
}

// Constant noise makes the wave known: with noise K and the swell s of the
// snapped coordinates, wave = s + 3K; the alpha is wave x 2K stepped down to a
// quarter, less the ring term; the quad sinks by 0.03 x wave in clip space.
TEST_F(WaterShaderTest, TheWaterIsDrawnWithItsWaveRingsAndSinking) {
    const double quarterTurn = 0.7853981633974483;
    struct Case {
        const char* name;
        float noise;
        float u, v, vertexAlpha;
        double time;
        std::vector<Probe> probes;
    };
    const Rgb quarter{0, 64, 64};
    const Rgb half{0, 128, 128};
    const std::vector<Case> cases = {
        // s = sin(0) cos(0) = 0: wave 0.75, alpha 0.375 stepped down to 0.25.
        {"at the centre nothing is lost to the rings", 0.25f, 0.5f, 0.5f, 1.0f, -16.0, {{32, 32, quarter}}},
        {"the vertex alpha is replaced, not multiplied", 0.25f, 0.5f, 0.5f, 0.0f, -16.0, {{32, 32, quarter}}},
        // s = sin(pi/4) cos(pi/4) = 0.5: wave 1.25, alpha 0.625 stepped down to 0.5.
        {"the swell follows the time", 0.25f, 0.5f, 0.5f, 1.0f, -16.0 + quarterTurn, {{32, 32, half}}},
        // 0.51 snaps to 0.5; unsnapped the swell would reach 0.31 and the alpha 0.5.
        {"coordinates snap down to a 32nd", 0.25f, 0.51f, 0.5f, 1.0f, -16.0, {{32, 32, quarter}}},
        // Wave 1.5 and alpha 1.5, less 0.7 at distance 0.25 (0.75 stepped down to a tenth).
        {"a quarter from the centre the rings take 0.7", 0.5f, 0.5f, 0.75f, 1.0f, -16.0, {{32, 32, {0, 204, 204}}}},
        // Wave 12: the quad (rows 16 to 47 unmoved) sinks 0.36, to rows 4.5 to 36.5.
        {"the wave lowers the quad", 4.0f, 0.5f, 0.5f, 1.0f, -16.0,
         {{32, 41, black}, {32, 35, {0, 255, 255}}, {32, 8, {0, 255, 255}}, {32, 3, black}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useNoise(constantNoise(c.noise));
        LogCapture log;
        ComponentShaderBase* shader = loadedWaterShader();
        std::unique_ptr<QuadMesh> mesh = quad(shader, c.u, c.v, c.vertexAlpha);
        draw(*mesh, shader, c.time);
        EXPECT_TRUE(log.texts(Log::Level::Error).empty());
        for (const Probe& probe : c.probes) {
            expectPixel(probe.x, probe.y, probe.colour, 2);
        }
    }
}

// The texture component marks the shader dirty at every draw, so the time is
// sent again for each one.
TEST_F(WaterShaderTest, EveryDrawSendsTheTimeOfItsStep) {
    useNoise(constantNoise(0.25f));
    ComponentShaderBase* shader = loadedWaterShader();
    std::unique_ptr<QuadMesh> mesh = quad(shader, 0.5f, 0.5f, 1.0f);
    draw(*mesh, shader, -16.0);
    expectPixel(32, 32, {0, 64, 64}, 2);
    draw(*mesh, shader, -16.0 + 0.7853981633974483);
    expectPixel(32, 32, {0, 128, 128}, 2);
    draw(*mesh, shader, -16.0);
    expectPixel(32, 32, {0, 64, 64}, 2);
}
