#pragma once

#include "core/NodeResource.h"

#include <GL/glew.h>
#include <string>
#include <vector>

class MatrixStack;
class NodeRenderable;
class RenderOptions;

// One linked GL program built from GLSL texts read from files or generated at
// run time. It caches the locations every engine program shares and gives
// subclasses a per-draw hook for their uniforms.
class Shader : public virtual NodeResource {
public:
    // Every live shader in order of construction; Game::draw walks it once a frame.
    static std::vector<Shader*> allShaders;

    GLint numLightsLocation = -1;
    GLint aVertexPositionLocation = -1;
    GLint aVertexColorLocation = -1;
    GLint aVertexNormalsLocation = -1;
    GLint aVertexUVsLocation = -1;
    GLuint programId = static_cast<GLuint>(-1);
    bool hasGeometryShader = false;
    bool isDirty = true;
    std::string vertexFile;
    std::string fragmentFile;
    std::string geometryFile;
    std::string vertexSource;
    std::string fragmentSource;
    std::string geometrySource;
    // The texts are complete: only such a shader may be given to a MeshEntity.
    bool isCompiled = false;

    Shader();
    // Reads fileBase + ".vert", ".frag" (and ".geom"); no GL work before load.
    Shader(const std::string& fileBase, bool hasGeometryShader, bool autoRelease);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    ~Shader() override;

    void loadFromFiles(const std::string& vertexFile, const std::string& fragmentFile);
    void loadFromFiles(const std::string& vertexFile, const std::string& fragmentFile,
                       const std::string& geometryFile);
    void loadFromSource(const std::string& vertexSource, const std::string& fragmentSource);
    void loadFromSource(const std::string& vertexSource, const std::string& fragmentSource,
                        const std::string& geometrySource);

    void load() override;
    void unload() override;

    // Returns GLuint(-1) after reporting a compile failure.
    GLuint compileStage(GLenum type, const char* source, GLint length);

    virtual void configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* node);
    // Runs configureUniforms only while the shader is dirty.
    virtual void clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* node);
    virtual void makeDirty();

    // -1 before the first load and 0 after an unload or a failed link name no program.
    bool hasProgram() const;

    // The program as messages name it: its name when one was given, else its
    // file base, else what generated it.
    virtual std::string programName() const;
    // Where a line (from 1) of a stage's text came from, for a compile error:
    // a file and the line in it, or the part of the program that wrote it;
    // "" when that cannot be told.
    virtual std::string originOfLine(GLenum stage, int line) const;
};
