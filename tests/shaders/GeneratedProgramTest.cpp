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

struct Composition {
    std::string name;
    std::function<ComponentShaderBase*()> make;
    bool mustLink;
    std::string vertex;
    std::string fragment;
};

// Builds a shader with the components in the given order and stores its texts.
ComponentShaderBase* composed(const std::function<void(ComponentShaderBase*)>& append) {
    auto* shader = new ComponentShaderBase(true);
    append(shader);
    shader->compileShader();
    return shader;
}

// Every composition the engine and the game use, with the full texts written out.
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
         "#version 150\n"
         "in vec3 aVertexPosition;\n"
         "in vec3 aVertexNormals;\n"
         "in vec4 aVertexColor;\n"
         "in vec2 aVertexUVs;\n"
         "out vec3 fragVert;\n"
         "out vec3 fragNormal;\n"
         "out vec4 fragColor;\n"
         "out vec2 fragUV;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "void main(){\n"
         "\tfragVert= aVertexPosition;\n"
         "\tfragNormal = aVertexNormals;\n"
         "\tfragColor= aVertexColor;\n"
         "\tfragUV = aVertexUVs;\n"
         "\tgl_Position = MVP * vec4(aVertexPosition, 1.0);\n"
         "}",
         "#version 150\n"
         "in vec3 fragVert;\n"
         "in vec3 fragNormal;\n"
         "in vec4 fragColor;\n"
         "in vec2 fragUV;\n"
         "out vec4 outColor;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "uniform sampler2D textureSampler[5];\n"
         "uniform int numTextures;\n"
         "void main(){\n"
         "vec4 modFrag = fragColor;\n"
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
         "outColor *= modFrag;\n"
         "}"},

        {"UI background: MVP, Texture(-1), Tint(0,0,0), Alpha(1), DepthOffset",
         [] {
             return composed([](ComponentShaderBase* s) {
                 s->components.push_back(new ShaderComponentMVP(s));
                 s->components.push_back(new ShaderComponentTexture(s, -1.0f));
                 s->components.push_back(new ShaderComponentTint(s, 0.0f, 0.0f, 0.0f));
                 s->components.push_back(new ShaderComponentAlpha(s, 1.0f));
                 s->components.push_back(new ShaderComponentDepthOffset(s));
             });
         },
         true,
         "#version 150\n"
         "in vec3 aVertexPosition;\n"
         "in vec3 aVertexNormals;\n"
         "in vec4 aVertexColor;\n"
         "in vec2 aVertexUVs;\n"
         "out vec3 fragVert;\n"
         "out vec3 fragNormal;\n"
         "out vec4 fragColor;\n"
         "out vec2 fragUV;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "#define SHADER_COMPONENT_TINT\n"
         "#define SHADER_COMPONENT_ALPHA\n"
         "void main(){\n"
         "\tfragVert= aVertexPosition;\n"
         "\tfragNormal = aVertexNormals;\n"
         "\tfragColor= aVertexColor;\n"
         "\tfragUV = aVertexUVs;\n"
         "\tgl_Position = MVP * vec4(aVertexPosition, 1.0);\n"
         "}",
         "#version 150\n"
         "in vec3 fragVert;\n"
         "in vec3 fragNormal;\n"
         "in vec4 fragColor;\n"
         "in vec2 fragUV;\n"
         "out vec4 outColor;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "uniform sampler2D textureSampler[5];\n"
         "uniform int numTextures;\n"
         "#define SHADER_COMPONENT_TINT\n"
         "uniform float tintRed;\n"
         "uniform float tintGreen;\n"
         "uniform float tintBlue;\n"
         "#define SHADER_COMPONENT_ALPHA\n"
         "uniform float alpha;\n"
         "#define SHADER_COMPONENT_DEPTH_OFFSET\n"
         "uniform float depthOffset;\n"
         "void main(){\n"
         "vec4 modFrag = fragColor;\n"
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
         "outColor *= modFrag;\n"
         "// modify rgb\n"
         "outColor.r += tintRed;\n"
         "outColor.g += tintGreen;\n"
         "outColor.b += tintBlue;\n"
         "// multiply alpha\n"
         "outColor.w *= alpha;\n"
         "gl_FragDepth = gl_FragCoord.z + depthOffset;\n"
         "}"},

        {"UI layer: Texture(-1), MVP",
         [] {
             return composed([](ComponentShaderBase* s) {
                 s->components.push_back(new ShaderComponentTexture(s, -1.0f));
                 s->components.push_back(new ShaderComponentMVP(s));
             });
         },
         true,
         "#version 150\n"
         "in vec3 aVertexPosition;\n"
         "in vec3 aVertexNormals;\n"
         "in vec4 aVertexColor;\n"
         "in vec2 aVertexUVs;\n"
         "out vec3 fragVert;\n"
         "out vec3 fragNormal;\n"
         "out vec4 fragColor;\n"
         "out vec2 fragUV;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "void main(){\n"
         "\tfragVert= aVertexPosition;\n"
         "\tfragNormal = aVertexNormals;\n"
         "\tfragColor= aVertexColor;\n"
         "\tfragUV = aVertexUVs;\n"
         "\tgl_Position = MVP * vec4(aVertexPosition, 1.0);\n"
         "}",
         "#version 150\n"
         "in vec3 fragVert;\n"
         "in vec3 fragNormal;\n"
         "in vec4 fragColor;\n"
         "in vec2 fragUV;\n"
         "out vec4 outColor;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "uniform sampler2D textureSampler[5];\n"
         "uniform int numTextures;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "void main(){\n"
         "vec4 modFrag = fragColor;\n"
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
         "outColor *= modFrag;\n"
         "}"},

        {"splash: MVP, Texture(-1), Alpha(0)",
         [] {
             return composed([](ComponentShaderBase* s) {
                 s->components.push_back(new ShaderComponentMVP(s));
                 s->components.push_back(new ShaderComponentTexture(s, -1.0f));
                 s->components.push_back(new ShaderComponentAlpha(s, 0.0f));
             });
         },
         true,
         "#version 150\n"
         "in vec3 aVertexPosition;\n"
         "in vec3 aVertexNormals;\n"
         "in vec4 aVertexColor;\n"
         "in vec2 aVertexUVs;\n"
         "out vec3 fragVert;\n"
         "out vec3 fragNormal;\n"
         "out vec4 fragColor;\n"
         "out vec2 fragUV;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "#define SHADER_COMPONENT_ALPHA\n"
         "void main(){\n"
         "\tfragVert= aVertexPosition;\n"
         "\tfragNormal = aVertexNormals;\n"
         "\tfragColor= aVertexColor;\n"
         "\tfragUV = aVertexUVs;\n"
         "\tgl_Position = MVP * vec4(aVertexPosition, 1.0);\n"
         "}",
         "#version 150\n"
         "in vec3 fragVert;\n"
         "in vec3 fragNormal;\n"
         "in vec4 fragColor;\n"
         "in vec2 fragUV;\n"
         "out vec4 outColor;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "uniform sampler2D textureSampler[5];\n"
         "uniform int numTextures;\n"
         "#define SHADER_COMPONENT_ALPHA\n"
         "uniform float alpha;\n"
         "void main(){\n"
         "vec4 modFrag = fragColor;\n"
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
         "outColor *= modFrag;\n"
         "// multiply alpha\n"
         "outColor.w *= alpha;\n"
         "}"},

        {"game base: MVP, DepthOffset, Texture(-1)",
         [] {
             return composed([](ComponentShaderBase* s) {
                 s->components.push_back(new ShaderComponentMVP(s));
                 s->components.push_back(new ShaderComponentDepthOffset(s));
                 s->components.push_back(new ShaderComponentTexture(s, -1.0f));
             });
         },
         true,
         "#version 150\n"
         "in vec3 aVertexPosition;\n"
         "in vec3 aVertexNormals;\n"
         "in vec4 aVertexColor;\n"
         "in vec2 aVertexUVs;\n"
         "out vec3 fragVert;\n"
         "out vec3 fragNormal;\n"
         "out vec4 fragColor;\n"
         "out vec2 fragUV;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "void main(){\n"
         "\tfragVert= aVertexPosition;\n"
         "\tfragNormal = aVertexNormals;\n"
         "\tfragColor= aVertexColor;\n"
         "\tfragUV = aVertexUVs;\n"
         "\tgl_Position = MVP * vec4(aVertexPosition, 1.0);\n"
         "}",
         "#version 150\n"
         "in vec3 fragVert;\n"
         "in vec3 fragNormal;\n"
         "in vec4 fragColor;\n"
         "in vec2 fragUV;\n"
         "out vec4 outColor;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "#define SHADER_COMPONENT_DEPTH_OFFSET\n"
         "uniform float depthOffset;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "uniform sampler2D textureSampler[5];\n"
         "uniform int numTextures;\n"
         "void main(){\n"
         "vec4 modFrag = fragColor;\n"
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
         "}"},

        {"text shader: Text, MVP, DepthOffset",
         [] { return static_cast<ComponentShaderBase*>(new ComponentShaderText(true)); },
         true,
         "#version 150\n"
         "in vec3 aVertexPosition;\n"
         "in vec3 aVertexNormals;\n"
         "in vec4 aVertexColor;\n"
         "in vec2 aVertexUVs;\n"
         "out vec3 fragVert;\n"
         "out vec3 fragNormal;\n"
         "out vec4 fragColor;\n"
         "out vec2 fragUV;\n"
         "#define SHADER_COMPONENT_TEXT\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "void main(){\n"
         "\tfragVert= aVertexPosition;\n"
         "\tfragNormal = aVertexNormals;\n"
         "\tfragColor= aVertexColor;\n"
         "\tfragUV = aVertexUVs;\n"
         "\tgl_Position = MVP * vec4(aVertexPosition, 1.0);\n"
         "}",
         "#version 150\n"
         "in vec3 fragVert;\n"
         "in vec3 fragNormal;\n"
         "in vec4 fragColor;\n"
         "in vec2 fragUV;\n"
         "out vec4 outColor;\n"
         "#define SHADER_COMPONENT_TEXT\n"
         "#ifndef SHADER_COMPONENT_TEXTURE\n"
         "uniform sampler2D textureSampler[5];\n"
         "uniform int numTextures;\n"
         "#endif\n"
         "uniform vec4 textColor;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "#define SHADER_COMPONENT_DEPTH_OFFSET\n"
         "uniform float depthOffset;\n"
         "void main(){\n"
         "vec4 modFrag = fragColor;\n"
         "vec4 textModFrag = vec4(0, 0, 0, 0);\n"
         "if(numTextures > 0){\n"
         "textModFrag = vec4(textColor.rgb, texture(textureSampler[0], fragUV).r * textColor.a);\n"
         "}\n"
         "outColor = vec4(1);\n"
         "outColor *= textModFrag;\n"
         "gl_FragDepth = gl_FragCoord.z + depthOffset;\n"
         "}"},

        {"no components",
         [] { return composed([](ComponentShaderBase*) {}); },
         false,
         "#version 150\n"
         "in vec3 aVertexPosition;\n"
         "in vec3 aVertexNormals;\n"
         "in vec4 aVertexColor;\n"
         "in vec2 aVertexUVs;\n"
         "out vec3 fragVert;\n"
         "out vec3 fragNormal;\n"
         "out vec4 fragColor;\n"
         "out vec2 fragUV;\n"
         "void main(){\n"
         "\tfragVert= aVertexPosition;\n"
         "\tfragNormal = aVertexNormals;\n"
         "\tfragColor= aVertexColor;\n"
         "\tfragUV = aVertexUVs;\n"
         "}",
         "#version 150\n"
         "in vec3 fragVert;\n"
         "in vec3 fragNormal;\n"
         "in vec4 fragColor;\n"
         "in vec2 fragUV;\n"
         "out vec4 outColor;\n"
         "void main(){\n"
         "vec4 modFrag = fragColor;\n"
         "outColor = vec4(1);\n"
         "}"},

        {"texture with a discard threshold: MVP, Texture(0.5)",
         [] {
             return composed([](ComponentShaderBase* s) {
                 s->components.push_back(new ShaderComponentMVP(s));
                 s->components.push_back(new ShaderComponentTexture(s, 0.5f));
             });
         },
         true,
         "#version 150\n"
         "in vec3 aVertexPosition;\n"
         "in vec3 aVertexNormals;\n"
         "in vec4 aVertexColor;\n"
         "in vec2 aVertexUVs;\n"
         "out vec3 fragVert;\n"
         "out vec3 fragNormal;\n"
         "out vec4 fragColor;\n"
         "out vec2 fragUV;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "void main(){\n"
         "\tfragVert= aVertexPosition;\n"
         "\tfragNormal = aVertexNormals;\n"
         "\tfragColor= aVertexColor;\n"
         "\tfragUV = aVertexUVs;\n"
         "\tgl_Position = MVP * vec4(aVertexPosition, 1.0);\n"
         "}",
         "#version 150\n"
         "in vec3 fragVert;\n"
         "in vec3 fragNormal;\n"
         "in vec4 fragColor;\n"
         "in vec2 fragUV;\n"
         "out vec4 outColor;\n"
         "#define SHADER_COMPONENT_MVP\n"
         "uniform mat4 modelMat;\n"
         "uniform mat4 viewMat;\n"
         "uniform mat4 projectionMat;\n"
         "uniform mat4 MVP;\n"
         "#define SHADER_COMPONENT_TEXTURE\n"
         "uniform sampler2D textureSampler[5];\n"
         "uniform int numTextures;\n"
         "void main(){\n"
         "vec4 modFrag = fragColor;\n"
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
         "if(modFrag.a <= 0.5){discard;}\n"
         "outColor = vec4(1);\n"
         "outColor *= modFrag;\n"
         "}"},
    };
}

class GeneratedProgramTest : public GLContextTest {};

} // namespace

// Each composition yields exactly its texts, stores them as the shader's sources,
// and (all but the empty one) compiles and links under the driver.
TEST_F(GeneratedProgramTest, CompositionsGenerateTheirTextsAndLink) {
    LogCapture log;
    Log::throwOnError = false;
    for (const Composition& c : compositions()) {
        SCOPED_TRACE(c.name);
        ComponentShaderBase* shader = c.make();
        EXPECT_EQ(shader->buildVertexShader(), c.vertex);
        EXPECT_EQ(shader->buildFragmentShader(), c.fragment);
        EXPECT_EQ(shader->vertexSource, c.vertex);
        EXPECT_EQ(shader->fragmentSource, c.fragment);
        EXPECT_FALSE(shader->hasGeometryShader);
        EXPECT_TRUE(shader->isCompiled);
        if (c.mustLink) {
            shader->load();
            EXPECT_TRUE(shader->loaded);
            EXPECT_EQ(glIsProgram(shader->programId), GL_TRUE);
            EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
            EXPECT_EQ(shader->aVertexPositionLocation, glGetAttribLocation(shader->programId, "aVertexPosition"));
            EXPECT_NE(shader->aVertexPositionLocation, -1);
        }
        log.clear();
        delete shader;
    }
}

namespace {

// Stands in for a geometry stage, which nothing in the engine supplies yet.
class StubGeometry : public GeometryComponent {
public:
    int cleans = 0;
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
    shader->compileShader();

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

    shader->clean(nullptr, nullptr, nullptr);
    shader->clean(nullptr, nullptr, nullptr);
    EXPECT_EQ(geometry.cleans, 2);
    // The shader does not own its geometry component (here a stack object).
    delete shader;
}
