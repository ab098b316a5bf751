/*
 * Checks the exact GLSL text the component shader generates for each composition in use, then
 * links each one under a real GL context. The expected strings are put together from pieces: a
 * fixed head and main for each stage, the declarations of each component in component order, the
 * fragment bodies, the output section starting from outColorStart, and the closing brace.
 * Comparing whole strings catches a piece that is missing, out of place or repeated. A second test
 * plugs in a stub geometry component and checks how it renames the vertex outputs and supplies the
 * geometry stage text.
 */
#include "GLContext.h"
#include "LogCapture.h"

#include "shaders/ComponentShaderBase.h"
#include "shaders/ComponentShaderText.h"
#include "shaders/ShaderComponentAlpha.h"
#include "shaders/ShaderComponentDepthOffset.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"
#include "shaders/ShaderComponentTint.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// One row of the table: a factory for the shader, whether it must link, and its two expected
// texts.
struct Composition {
    std::string name;
    std::function<ComponentShaderBase*()> make;
    // False only for the empty composition, which is never loaded.
    bool mustLink;
    std::string vertex;
    std::string fragment;
};

// Builds a shader with the components in the given order and stores its texts.
ComponentShaderBase* composed(const std::function<void(ComponentShaderBase*)>& append) {
    // The caller owns the returned shader and deletes it after checking.
    auto* shader = new ComponentShaderBase(true);
    append(shader);
    // Stores the built texts in vertexSource and fragmentSource, which the test then reads back.
    shader->compileShader();
    return shader;
}

// The generated texts, written out by hand from the program layout: the fixed
// scaffold, then what each component contributes at each place.
const std::string vertexHead =
    "#version 150\n"
    "in vec3 aVertexPosition;\n"
    "in vec3 aVertexNormals;\n"
    "in vec4 aVertexColor;\n"
    "in vec2 aVertexUVs;\n"
    "out vec3 fragVert;\n"
    "out vec3 fragNormal;\n"
    "out vec4 fragColor;\n"
    "out vec2 fragUV;\n";
// Left open: the component vertex bodies follow, then end closes main.
const std::string vertexMain =
    "void main(){\n"
    "\tfragVert= aVertexPosition;\n"
    "\tfragNormal = aVertexNormals;\n"
    "\tfragColor= aVertexColor;\n"
    "\tfragUV = aVertexUVs;\n";
const std::string fragmentHead =
    "#version 150\n"
    "in vec3 fragVert;\n"
    "in vec3 fragNormal;\n"
    "in vec4 fragColor;\n"
    "in vec2 fragUV;\n"
    "out vec4 outColor;\n";
// modFrag starts as the vertex colour; the texture body multiplies it before the output section.
const std::string fragmentMain =
    "void main(){\n"
    "vec4 modFrag = fragColor;\n";
// The output section starts from white and each component's output line then adjusts outColor, so
// with no components every fragment is white.
const std::string outColorStart = "outColor = vec4(1);\n";
const std::string end = "}";

// The MVP declarations go into both stages: the compositions put them in the vertex and the
// fragment texts alike.
const std::string mvpDeclarations =
    "#define SHADER_COMPONENT_MVP\n"
    "uniform mat4 modelMat;\n"
    "uniform mat4 viewMat;\n"
    "uniform mat4 projectionMat;\n"
    "uniform mat4 MVP;\n";
// The only vertex body any component here contributes.
const std::string mvpVertexBody = "\tgl_Position = MVP * vec4(aVertexPosition, 1.0);\n";

// Texture, tint, alpha and text add only a define to the vertex stage; depth offset adds nothing
// there at all.
const std::string textureVertexDeclarations = "#define SHADER_COMPONENT_TEXTURE\n";
const std::string textureFragmentDeclarations =
    "#define SHADER_COMPONENT_TEXTURE\n"
    "uniform sampler2D textureSampler[5];\n"
    "uniform int numTextures;\n";
// The loop is unrolled for the five sampler elements. Each later sample is mixed in with weight 0,
// so textureRes keeps the first texture's colour; ShaderComponentUniformsTest checks that on
// screen.
const std::string textureFragmentBody =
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
    "}\n";
// modFrag reaches outColor here, at the texture component's place in the output order.
const std::string textureOutColor = "outColor *= modFrag;\n";

const std::string tintVertexDeclarations = "#define SHADER_COMPONENT_TINT\n";
const std::string tintFragmentDeclarations =
    "#define SHADER_COMPONENT_TINT\n"
    "uniform float tintRed;\n"
    "uniform float tintGreen;\n"
    "uniform float tintBlue;\n";
// Adds each tint to the colour built so far; a tint of 0 leaves that channel unchanged.
const std::string tintOutColor =
    "// modify rgb\n"
    "outColor.r += tintRed;\n"
    "outColor.g += tintGreen;\n"
    "outColor.b += tintBlue;\n";

const std::string alphaVertexDeclarations = "#define SHADER_COMPONENT_ALPHA\n";
const std::string alphaFragmentDeclarations =
    "#define SHADER_COMPONENT_ALPHA\n"
    "uniform float alpha;\n";
const std::string alphaOutColor =
    "// multiply alpha\n"
    "outColor.w *= alpha;\n";

const std::string depthOffsetFragmentDeclarations =
    "#define SHADER_COMPONENT_DEPTH_OFFSET\n"
    "uniform float depthOffset;\n";
// Written in the output section, so its position follows the component order, as the game base row
// shows.
const std::string depthOffsetOutColor = "gl_FragDepth = gl_FragCoord.z + depthOffset;\n";

const std::string textVertexDeclarations = "#define SHADER_COMPONENT_TEXT\n";
// The guard declares the sampler and count only when no texture component's define comes before
// it, so a composition with both would not declare them twice.
const std::string textFragmentDeclarations =
    "#define SHADER_COMPONENT_TEXT\n"
    "#ifndef SHADER_COMPONENT_TEXTURE\n"
    "uniform sampler2D textureSampler[5];\n"
    "uniform int numTextures;\n"
    "#endif\n"
    "uniform vec4 textColor;\n";
// With at least one texture the result is the colour's rgb with alpha equal to the first texture's
// red channel times the colour's alpha; with none it stays all zero, so outColor becomes
// transparent black.
const std::string textFragmentBody =
    "vec4 textModFrag = vec4(0, 0, 0, 0);\n"
    "if(numTextures > 0){\n"
    "textModFrag = vec4(textColor.rgb, texture(textureSampler[0], fragUV).r * textColor.a);\n"
    "}\n";
const std::string textOutColor = "outColor *= textModFrag;\n";

// Every composition the engine and the game use. Each expected text names its
// pieces in order, so a piece in the wrong place or a wrong piece shows up.
std::vector<Composition> compositions() {
    return {
        {"transform indicator: MVP, Texture(-1)",
         [] {
             return composed([](ComponentShaderBase* s) {
                 s->components.push_back(new ShaderComponentMVP(s));
                 s->components.push_back(new ShaderComponentTexture(s, -1.0f));
             });
         },
         true,
         vertexHead + mvpDeclarations + textureVertexDeclarations + vertexMain + mvpVertexBody + end,
         fragmentHead + mvpDeclarations + textureFragmentDeclarations + fragmentMain + textureFragmentBody +
             outColorStart + textureOutColor + end},

        {"UI background: MVP, Texture(-1), Tint(0,0,0), Alpha(1), DepthOffset",
         [] {
             // Tint, alpha and depth offset add nothing to main in the vertex stage; only their
             // declarations differ from the first row.
             return composed([](ComponentShaderBase* s) {
                 s->components.push_back(new ShaderComponentMVP(s));
                 s->components.push_back(new ShaderComponentTexture(s, -1.0f));
                 s->components.push_back(new ShaderComponentTint(s, 0.0f, 0.0f, 0.0f));
                 s->components.push_back(new ShaderComponentAlpha(s, 1.0f));
                 s->components.push_back(new ShaderComponentDepthOffset(s));
             });
         },
         true,
         vertexHead + mvpDeclarations + textureVertexDeclarations + tintVertexDeclarations +
             alphaVertexDeclarations + vertexMain + mvpVertexBody + end,
         fragmentHead + mvpDeclarations + textureFragmentDeclarations + tintFragmentDeclarations +
             alphaFragmentDeclarations + depthOffsetFragmentDeclarations + fragmentMain + textureFragmentBody +
             outColorStart + textureOutColor + tintOutColor + alphaOutColor + depthOffsetOutColor + end},

        {"UI layer: Texture(-1), MVP",
         [] {
             // Swapping Texture and MVP swaps their declarations only; the MVP vertex body and the
             // texture fragment body each keep their fixed place.
             return composed([](ComponentShaderBase* s) {
                 s->components.push_back(new ShaderComponentTexture(s, -1.0f));
                 s->components.push_back(new ShaderComponentMVP(s));
             });
         },
         true,
         vertexHead + textureVertexDeclarations + mvpDeclarations + vertexMain + mvpVertexBody + end,
         fragmentHead + textureFragmentDeclarations + mvpDeclarations + fragmentMain + textureFragmentBody +
             outColorStart + textureOutColor + end},

        {"splash: MVP, Texture(-1), Alpha(0)",
         [] {
             return composed([](ComponentShaderBase* s) {
                 s->components.push_back(new ShaderComponentMVP(s));
                 s->components.push_back(new ShaderComponentTexture(s, -1.0f));
                 s->components.push_back(new ShaderComponentAlpha(s, 0.0f));
             });
         },
         true,
         vertexHead + mvpDeclarations + textureVertexDeclarations + alphaVertexDeclarations + vertexMain +
             mvpVertexBody + end,
         fragmentHead + mvpDeclarations + textureFragmentDeclarations + alphaFragmentDeclarations + fragmentMain +
             textureFragmentBody + outColorStart + textureOutColor + alphaOutColor + end},

        {"game base: MVP, DepthOffset, Texture(-1)",
         [] {
             // Depth offset comes before texture here, so both its declarations and its
             // gl_FragDepth line come before texture's.
             return composed([](ComponentShaderBase* s) {
                 s->components.push_back(new ShaderComponentMVP(s));
                 s->components.push_back(new ShaderComponentDepthOffset(s));
                 s->components.push_back(new ShaderComponentTexture(s, -1.0f));
             });
         },
         true,
         vertexHead + mvpDeclarations + textureVertexDeclarations + vertexMain + mvpVertexBody + end,
         fragmentHead + mvpDeclarations + depthOffsetFragmentDeclarations + textureFragmentDeclarations +
             fragmentMain + textureFragmentBody + outColorStart + depthOffsetOutColor + textureOutColor + end},

        {"text shader: Text, MVP, DepthOffset",
         [] { return static_cast<ComponentShaderBase*>(new ComponentShaderText(true)); },
         true,
         vertexHead + textVertexDeclarations + mvpDeclarations + vertexMain + mvpVertexBody + end,
         fragmentHead + textFragmentDeclarations + mvpDeclarations + depthOffsetFragmentDeclarations +
             fragmentMain + textFragmentBody + outColorStart + textOutColor + depthOffsetOutColor + end},

        {"no components",
         [] { return composed([](ComponentShaderBase*) {}); },
         false,
         vertexHead + vertexMain + end,
         fragmentHead + fragmentMain + outColorStart + end},

        {"texture with a discard threshold: MVP, Texture(0.5)",
         [] {
             return composed([](ComponentShaderBase* s) {
                 s->components.push_back(new ShaderComponentMVP(s));
                 // A threshold of 0.5 adds a discard line between the texture body and the output
                 // section; -1 in every other row adds none.
                 s->components.push_back(new ShaderComponentTexture(s, 0.5f));
             });
         },
         true,
         vertexHead + mvpDeclarations + textureVertexDeclarations + vertexMain + mvpVertexBody + end,
         fragmentHead + mvpDeclarations + textureFragmentDeclarations + fragmentMain + textureFragmentBody +
             "if(modFrag.a <= 0.5){discard;}\n" + outColorStart + textureOutColor + end},
    };
}

class GeneratedProgramTest : public GLContextTest {};

} // namespace

// Each composition yields exactly its texts, stores them as the shader's sources,
// and (all but the empty one) compiles and links under the driver.
TEST_F(GeneratedProgramTest, CompositionsGenerateTheirTextsAndLink) {
    // Captures log entries so a link problem shows up in the check below.
    LogCapture log;
    Log::throwOnError = false;
    for (const Composition& c : compositions()) {
        SCOPED_TRACE(c.name);
        // Each factory returns a new shader that this loop deletes at the end.
        ComponentShaderBase* shader = c.make();
        // Building again must reproduce the stored text exactly.
        EXPECT_EQ(shader->buildVertexShader(), c.vertex);
        EXPECT_EQ(shader->buildFragmentShader(), c.fragment);
        EXPECT_EQ(shader->vertexSource, c.vertex);
        EXPECT_EQ(shader->fragmentSource, c.fragment);
        EXPECT_FALSE(shader->hasGeometryShader);
        // The text shader row calls no compileShader, so its texts and isCompiled come from its
        // constructor.
        EXPECT_TRUE(shader->isCompiled);
        if (c.mustLink) {
            shader->load();
            EXPECT_TRUE(shader->loaded);
            EXPECT_EQ(glIsProgram(shader->programId), GL_TRUE);
            // The message calls front() only when the check fails, that is, when the log is not
            // empty.
            EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
            // aVertexPosition feeds gl_Position, so it stays active and the cached location is a
            // real one.
            EXPECT_EQ(shader->aVertexPositionLocation, glGetAttribLocation(shader->programId, "aVertexPosition"));
            EXPECT_NE(shader->aVertexPositionLocation, -1);
        }
        // Cleared so one composition's log entries do not fail the next.
        log.clear();
        delete shader;
    }
}

namespace {

// Stands in for a geometry stage, which nothing in the engine supplies yet.
class StubGeometry : public GeometryComponent {
public:
    // Counts clean calls so the test can tell that the shader forwards each one.
    int cleans = 0;
    // Marker strings make each piece easy to find in the generated text.
    std::string geometryShaderText() override { return "GEOMETRY"; }
    std::string vertexDeclarationsText() override { return "GEO_DECLARATIONS\n"; }
    std::string vertexMainEndText() override { return "GEO_END\n"; }
    void clean(MatrixStack*, RenderOptions*, NodeRenderable*) override { ++cleans; }
};

} // namespace

TEST(GeneratedProgramGeometry, AGeometryComponentRenamesTheOutputsAndSuppliesTheThirdStage) {
    StubGeometry geometry;
    auto* shader = new ComponentShaderBase(true);
    shader->geometryComponent = &geometry;
    // With no components, only the scaffold and the geometry pieces appear in the vertex text.
    shader->compileShader();

    // The vertex outputs carry the Geo suffix, the declarations text follows them, and the main
    // end text comes just before the closing brace.
    EXPECT_EQ(shader->vertexSource,
              "#version 150\n"
              "in vec3 aVertexPosition;\n"
              "in vec3 aVertexNormals;\n"
              "in vec4 aVertexColor;\n"
              "in vec2 aVertexUVs;\n"
              "out vec3 fragVertGeo;\n"
              "out vec3 fragNormalGeo;\n"
              "out vec4 fragColorGeo;\n"
              "out vec2 fragUVGeo;\n"
              "GEO_DECLARATIONS\n"
              "void main(){\n"
              "\tfragVertGeo= aVertexPosition;\n"
              "\tfragNormalGeo = aVertexNormals;\n"
              "\tfragColorGeo= aVertexColor;\n"
              "\tfragUVGeo = aVertexUVs;\n"
              "GEO_END\n"
              "}");
    // The fragment inputs keep their names: the geometry stage feeds them.
    EXPECT_EQ(shader->fragmentSource.find("Geo"), std::string::npos);
    EXPECT_EQ(shader->geometrySource, "GEOMETRY");
    EXPECT_TRUE(shader->hasGeometryShader);
    EXPECT_TRUE(shader->isCompiled);

    // The second clean reaches the geometry component too, even though the first has already left
    // the shader clean.
    shader->clean(nullptr, nullptr, nullptr);
    shader->clean(nullptr, nullptr, nullptr);
    EXPECT_EQ(geometry.cleans, 2);
    // The shader does not own its geometry component (here a stack object).
    delete shader;
}
