/*
 * Helpers shared by the component shader tests. RecordingComponent supplies a fixed vertex body
 * and out-colour text and counts its uniform configurations. Given a journal, it appends its id
 * when destroyed, so a test can see which components were deleted and in what order. solidTexture
 * and screenQuad build loaded GL resources for a full-viewport draw. The uniform readers fetch a
 * program's current values by name.
 */
#pragma once

#include "PixelTexture.h"

#include "rendering/MeshInterface.h"
#include "rendering/ProgrammaticTexture.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponent.h"

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <utility>
#include <vector>

// A component that contributes the given texts, counts its uploads and notes its
// own deletion in a shared journal.
class RecordingComponent : public ShaderComponent {
public:
    // Caller-owned journal shared by several components; when null, destruction is not recorded.
    std::vector<int>* deletions;
    int id;
    int configureCount = 0;
    std::string vertexBody;
    std::string outColor;

    RecordingComponent(ComponentShaderBase* shader, std::vector<int>* deletions = nullptr, int id = 0,
                       std::string vertexBody = "", std::string outColor = "")
        : ShaderComponent(shader), deletions(deletions), id(id), vertexBody(std::move(vertexBody)),
          outColor(std::move(outColor)) {}
    ~RecordingComponent() override {
        if (deletions != nullptr) {
            deletions->push_back(id);
        }
    }

    // Declarations and the fragment body are always empty; only the vertex body and out colour
    // come from the constructor.
    std::string vertexDeclarationsText() override { return ""; }
    std::string fragmentDeclarationsText() override { return ""; }
    std::string vertexBodyText() override { return vertexBody; }
    std::string fragmentBodyText() override { return ""; }
    std::string outColorText() override { return outColor; }
    void configureUniforms(MatrixStack*, RenderOptions*, NodeRenderable*) override { ++configureCount; }
};

// A 1 x 1 texture of one colour, loaded.
inline Texture* solidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) {
    ProgrammaticTexture* texture = pixelTexture(1, 1, 4, {r, g, b, a});
    // Loaded before it is returned, so callers get a texture ready to push onto a mesh.
    texture->load();
    return texture;
}

// Two triangles over the whole viewport with yellow vertices, carrying the given
// number of textures (each a solid colour: red first, then green, blue, ...).
inline MeshInterface* screenQuad(int textureCount) {
    auto* mesh = new MeshInterface(GL_TRIANGLES, true);
    // Each vertex is position, colour, normal and UV in that order. The first is corner (-1, -1,
    // 0), yellow (1, 1, 0, 1), normal (0, 0, 1) and UV (0, 0).
    mesh->vertices = {{-1, -1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0},
                      {1, -1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0},
                      {1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1},
                      {-1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1}};
    // Two triangles sharing the diagonal between vertices 2 and 0.
    mesh->indices = {0, 1, 2, 2, 3, 0};
    // The draw applies these to the texture; they must not ask for mipmaps the textures lack.
    mesh->scaleModeMag = GL_NEAREST;
    mesh->scaleModeMin = GL_NEAREST;
    // Marked dirty so that clean acts on the vertices and indices just set.
    mesh->dirty = true;
    mesh->clean();
    const unsigned char colours[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255},
                                        {255, 0, 255}, {128, 128, 128}};
    for (int i = 0; i < textureCount; ++i) {
        // The palette repeats every seven textures, so the eighth (i = 7) is red again.
        const auto& c = colours[i % 7];
        mesh->pushTexture(solidTexture(c[0], c[1], c[2]));
    }
    return mesh;
}

inline GLint uniformInt(GLuint program, const std::string& name) {
    // The sentinel stays if GL writes nothing, so a failed read does not pass for zero.
    GLint value = -12345;
    glGetUniformiv(program, glGetUniformLocation(program, name.c_str()), &value);
    return value;
}

inline float uniformFloat(GLuint program, const std::string& name) {
    GLfloat value = -12345.0f;
    glGetUniformfv(program, glGetUniformLocation(program, name.c_str()), &value);
    return value;
}

inline glm::vec4 uniformVec4(GLuint program, const std::string& name) {
    // All four components start at -12345.
    glm::vec4 value(-12345.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name.c_str()), glm::value_ptr(value));
    return value;
}

inline glm::mat4 uniformMat4(GLuint program, const std::string& name) {
    // glm's scalar constructor puts -12345 on the diagonal only and zeros everywhere else.
    glm::mat4 value(-12345.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name.c_str()), glm::value_ptr(value));
    return value;
}
