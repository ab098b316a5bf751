#include "rendering/Shader.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#include "rendering/DrawState.h"

#include <algorithm>

std::vector<Shader*> Shader::allShaders;

namespace {

constexpr GLuint noStage = static_cast<GLuint>(-1);

// The info log of a shader or a program, through the matching pair of GL getters.
template <typename GetParameter, typename GetLog>
std::string infoLog(GLuint object, GetParameter getParameter, GetLog getLog) {
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) {
        return "";
    }
    std::string log(static_cast<std::size_t>(length), '\0');
    getLog(object, length, nullptr, &log[0]);
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

} // namespace

Shader::Shader() : NodeResource(true) {
    allShaders.push_back(this);
}

Shader::Shader(const std::string& fileBase, bool hasGeometryShader, bool autoRelease)
    : NodeResource(autoRelease) {
    if (hasGeometryShader) {
        loadFromFiles(fileBase + ".vert", fileBase + ".frag", fileBase + ".geom");
    } else {
        loadFromFiles(fileBase + ".vert", fileBase + ".frag");
    }
    allShaders.push_back(this);
}

Shader::~Shader() {
    // A loaded program would outlive its shader otherwise.
    if (loaded && hasProgram() && glIsProgram(programId)) {
        glDeleteProgram(programId);
        DrawState::reset();
    }
    const auto it = std::find(allShaders.begin(), allShaders.end(), this);
    if (it != allShaders.end()) {
        allShaders.erase(it);
    }
}

void Shader::loadFromFiles(const std::string& vertexFile, const std::string& fragmentFile) {
    this->vertexFile = vertexFile;
    this->fragmentFile = fragmentFile;
    loadFromSource(orva::readFile(vertexFile), orva::readFile(fragmentFile));
}

void Shader::loadFromFiles(const std::string& vertexFile, const std::string& fragmentFile,
                           const std::string& geometryFile) {
    this->vertexFile = vertexFile;
    this->fragmentFile = fragmentFile;
    this->geometryFile = geometryFile;
    loadFromSource(orva::readFile(vertexFile), orva::readFile(fragmentFile), orva::readFile(geometryFile));
}

void Shader::loadFromSource(const std::string& vertexSource, const std::string& fragmentSource) {
    this->vertexSource = vertexSource;
    this->fragmentSource = fragmentSource;
    hasGeometryShader = false;
    isDirty = true;
    isCompiled = false;
}

void Shader::loadFromSource(const std::string& vertexSource, const std::string& fragmentSource,
                            const std::string& geometrySource) {
    this->vertexSource = vertexSource;
    this->fragmentSource = fragmentSource;
    this->geometrySource = geometrySource;
    hasGeometryShader = true;
    isDirty = true;
    isCompiled = false;
}

GLuint Shader::compileStage(GLenum type, const char* source, GLint length) {
    const GLuint stage = glCreateShader(type);
    glShaderSource(stage, 1, &source, &length);
    glCompileShader(stage);
    GLint status = GL_FALSE;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE) {
        const std::string message =
            "Shader could not be compiled.\n\n" + std::string(source, static_cast<std::size_t>(length)) +
            "\n\n\t" + infoLog(stage, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(stage);
        Log::error(message);
        return noStage;
    }
    return stage;
}

void Shader::load() {
    if (!loaded) {
        const GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexSource.c_str(),
                                           static_cast<GLint>(vertexSource.size()));
        const GLuint fragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource.c_str(),
                                             static_cast<GLint>(fragmentSource.size()));
        GLuint geometry = noStage;
        if (hasGeometryShader) {
            geometry = compileStage(GL_GEOMETRY_SHADER, geometrySource.c_str(),
                                    static_cast<GLint>(geometrySource.size()));
        }

        // A stage that failed to compile is left out; the program then counts as not linked.
        programId = glCreateProgram();
        for (const GLuint stage : {vertex, fragment, geometry}) {
            if (stage != noStage) {
                glAttachShader(programId, stage);
            }
        }
        glLinkProgram(programId);

        GLint status = GL_FALSE;
        glGetProgramiv(programId, GL_LINK_STATUS, &status);
        // A compatibility context links a program that lacks a stage (fixed
        // function fills in), but that is not the program the texts describe.
        const bool stageMissing =
            vertex == noStage || fragment == noStage || (hasGeometryShader && geometry == noStage);
        std::string failure;
        if (status == GL_FALSE || stageMissing) {
            failure = "Shader could not be loaded" + infoLog(programId, glGetProgramiv, glGetProgramInfoLog);
            glDeleteProgram(programId);
            // No dangling name for the frame's draw or a later unload to use.
            programId = 0;
        }
        for (const GLuint stage : {vertex, fragment, geometry}) {
            if (stage != noStage) {
                if (programId != 0) {
                    glDetachShader(programId, stage);
                }
                glDeleteShader(stage);
            }
        }
        if (!failure.empty()) {
            Log::error(failure);
        } else {
            aVertexPositionLocation = glGetAttribLocation(programId, "aVertexPosition");
            aVertexColorLocation = glGetAttribLocation(programId, "aVertexColor");
            aVertexNormalsLocation = glGetAttribLocation(programId, "aVertexNormals");
            aVertexUVsLocation = glGetAttribLocation(programId, "aVertexUVs");
            numLightsLocation = glGetUniformLocation(programId, "numLights");
        }
    }
    NodeLoadable::load();
}

void Shader::unload() {
    if (loaded) {
        if (glIsProgram(programId)) {
            glDeleteProgram(programId);
            DrawState::reset();
            programId = 0;
            numLightsLocation = -1;
            aVertexPositionLocation = -1;
            aVertexColorLocation = -1;
            aVertexNormalsLocation = -1;
            aVertexUVsLocation = -1;
            isDirty = true;
            isCompiled = false;
        } else {
            Log::warn("not actually a shader?");
        }
    }
    NodeLoadable::unload();
}

void Shader::configureUniforms(MatrixStack*, RenderOptions*, NodeRenderable*) {}

void Shader::clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* node) {
    if (isDirty) {
        configureUniforms(matrixStack, renderOptions, node);
        isDirty = false;
    }
}

void Shader::makeDirty() {
    isDirty = true;
}

bool Shader::hasProgram() const {
    return programId != static_cast<GLuint>(-1) && programId != 0;
}
