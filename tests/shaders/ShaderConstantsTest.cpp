/*
 * Checks shader text constants and how they behave in a real program. The first test compares a
 * table of constants against hand-written expected texts, one assertion per row, and traces each
 * failure by the constant's name. The second test needs a GL context. It builds a fragment stage
 * that includes the light and material blocks twice and runs the attenuation snippet inside a loop
 * over numLights. It then expects the program to link with nothing logged and with a cached
 * numLights location.
 */
#include "GLContext.h"
#include "LogCapture.h"

#include "rendering/Shader.h"
#include "shaders/ShaderConstants.h"

#include <string>
#include <vector>

namespace {

// One table row: the name shown in failure traces, the constant as the header defines it, and the
// text it must equal.
struct ConstantCase {
    const char* name;
    const std::string& actual;
    std::string expected;
};

} // namespace

// The constants whose texts are easiest to get subtly wrong, the assembled ones
// written out here by hand.
TEST(ShaderConstants, TrickyTextsAreExact) {
    // Whitespace counts: tabs, the space after #define and each final newline are part of the
    // expected texts, and the attenuation snippet ends at its closing brace with no newline.
    const std::vector<ConstantCase> cases = {
        {"GLSL_EMPTY", GLSL_EMPTY, ""},
        {"GLSL_SEMI_ENDL", GLSL_SEMI_ENDL, ";\n"},
        {"GLSL_DEFINE", GLSL_DEFINE, "#define "},
        {"GLSL_TAB", GLSL_TAB, "\t"},
        {"GL_UNIFORM_ID_MATERIAL_TYPE", GL_UNIFORM_ID_MATERIAL_TYPE, "materials[].materialType"},
        {"GL_IN_OUT_FRAG_UV", GL_IN_OUT_FRAG_UV, "fragUV"},
        {"SHADER_COMPONENT_DEPTH_OFFSET", SHADER_COMPONENT_DEPTH_OFFSET, "SHADER_COMPONENT_DEPTH_OFFSET"},
        {"SHADER_LIGHT_STRUCT", SHADER_LIGHT_STRUCT,
         "#ifndef SHADER_COMPONENT_LIGHT\n"
         "#define SHADER_COMPONENT_LIGHT\n"
         "struct Light{\n"
         "\tint type;\n"
         "\tvec3 position;\n"
         "\tvec3 intensities;\n"
         "\tfloat ambientCoefficient;\n"
         "\tfloat attenuation;\n"
         "\tfloat cutoff;\n"
         "\tfloat coneAngle;\n"
         "\tvec3  coneDirection;\n"
         "};\n"
         "uniform Light lights[32];\n"
         "uniform int numLights;\n"
         "#endif\n"},
        {"SHADER_LIGHT_DISTANCE_AND_ATTENUATION", SHADER_LIGHT_DISTANCE_AND_ATTENUATION,
         "if(lights[i].type == 1){\n"
         "\t//DIRECTIONAL\n"
         "\tsurfaceToLight = normalize(lights[i].position);\n"
         "\tattenuation = lights[i].attenuation;\n"
         "} else {\n"
         "\t//POINT\n"
         "\tsurfaceToLight = normalize(lights[i].position - fragWorldPosition);\n"
         "\t//attenuation\n"
         "\tfloat distanceToLight = length(lights[i].position - fragWorldPosition);\n"
         "\tif(lights[i].cutoff > 0){\n"
         "\t\tdistanceToLight = min(distanceToLight, lights[i].cutoff);\n"
         "\t\tattenuation = 1.0 - distanceToLight / lights[i].cutoff;\n"
         "\t\tattenuation = pow(lights[i].attenuation * attenuation, 2);\n"
         "\t}else{\n"
         "\t\tattenuation = 1.0 / (1.0 + lights[i].attenuation * pow(distanceToLight, 2));\n"
         "\t}\n"
         "\t\t//SPOTLIGHT\n"
         "\t\tfloat lightToSurfaceAngle = degrees(acos(dot(-surfaceToLight, normalize(lights[i].coneDirection))));\n"
         "\t\tif(lightToSurfaceAngle > lights[i].coneAngle){\n"
         "\t\t\tattenuation = 0.0;\n"
         "\t\t}\n"
         "}"},
        {"SHADER_MATERIAL_STRUCT", SHADER_MATERIAL_STRUCT,
         "#ifndef SHADER_COMPONENT_MATERIAL\n"
         "#define SHADER_COMPONENT_MATERIAL\n"
         "struct Material{\n"
         "\tfloat shininess;\n"
         "\tvec3 specularColor;\n"
         "};\n"
         "uniform Material materials[5];\n"
         "uniform int numMaterials;\n"
         "#endif\n"},
    };
    for (const ConstantCase& c : cases) {
        // Every row shares one assertion, so the trace is what names the failing constant.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

namespace {

class ShaderBlocksTest : public GLContextTest {};

} // namespace

// The struct blocks are guarded, so a program may include each twice; the
// attenuation routine compiles where its inputs are declared.
TEST_F(ShaderBlocksTest, BlocksIncludedTwiceStillCompileAndLink) {
    LogCapture log;
    // With this flag off, errors go to the captured log instead of ending the process, so a bad
    // compile shows as an entry that the check below prints.
    Log::throwOnError = false;
    Shader shader;
    // The fragment stage compiles only because each block's #ifndef guard skips its second copy.
    // fragWorldPosition, surfaceToLight and attenuation are declared before the loop because the
    // snippet assigns them without declaring them. The output reads materials and numMaterials so
    // that the stage uses both.
    shader.loadFromSource("#version 150\n"
                          "in vec3 aVertexPosition;\n"
                          "void main(){ gl_Position = vec4(aVertexPosition, 1.0); }",
                          "#version 150\n" + SHADER_LIGHT_STRUCT + SHADER_LIGHT_STRUCT + SHADER_MATERIAL_STRUCT +
                              SHADER_MATERIAL_STRUCT +
                              "out vec4 outColor;\n"
                              "void main(){\n"
                              "vec3 fragWorldPosition = vec3(gl_FragCoord.xy, 0.0);\n"
                              "vec3 surfaceToLight;\n"
                              "float attenuation = 0.0;\n"
                              "for(int i = 0; i < numLights; ++i){\n" +
                              SHADER_LIGHT_DISTANCE_AND_ATTENUATION +
                              "\n}\n"
                              "outColor = vec4(attenuation, materials[0].shininess, float(numMaterials), 1.0);\n"
                              "}");
    shader.load();
    EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
    EXPECT_EQ(glIsProgram(shader.programId), GL_TRUE);
    EXPECT_NE(shader.numLightsLocation, -1);
    // The cached location must equal what GL reports for the same name, not merely differ from -1.
    EXPECT_EQ(shader.numLightsLocation, glGetUniformLocation(shader.programId, "numLights"));
}
