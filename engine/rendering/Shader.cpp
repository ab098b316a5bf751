/*
 * Builds GL programs from GLSL texts. The constructors, loadFromFiles and loadFromSource only
 * store texts and mark the shader dirty. Load compiles each stage, links them and caches the
 * shared attribute and uniform locations; unload deletes the program and resets those locations. A
 * compile or link failure is logged with the stage's file, line and quoted text, and leaves
 * programId 0. Clean lets subclasses set uniforms once after each dirtying, and allShaders tracks
 * every live instance.
 */
#include "rendering/Shader.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "rendering/DrawState.h"

#include <algorithm>
#include <cctype>

// The constructors fill this list and the destructor empties it, so it never holds a destroyed
// shader.
std::vector<Shader*> Shader::allShaders;

namespace {

// Marks a stage that did not compile; it is never handed to a GL call.
constexpr GLuint noStage = static_cast<GLuint>(-1);

// The info log of a shader or a program, through the matching pair of GL getters.
template <typename GetParameter, typename GetLog>
std::string infoLog(GLuint object, GetParameter getParameter, GetLog getLog) {
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    // When there is no log, the result is an empty string.
    if (length <= 0) {
        return "";
    }
    std::string log(static_cast<std::size_t>(length), '\0');
    getLog(object, length, nullptr, &log[0]);
    // The reported length counts the terminating null, which this trims along with anything after
    // it.
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

// The line of the first message in a driver's compile log that names one:
// Mesa writes "0:12(5): error: ...", NVIDIA "0(12) : error ...", others
// "ERROR: 0:12: ..."; 0 when no message does.
int firstLineInLog(const std::string& log) {
    for (std::string line : orva::split(log, '\n')) {
        for (const char* prefix : {"ERROR: ", "WARNING: "}) {
            // Each listed prefix is stripped, so "ERROR: 0:12: ..." is read as "0:12: ...".
            if (line.rfind(prefix, 0) == 0) {
                line = line.substr(std::char_traits<char>::length(prefix));
            }
        }
        std::size_t i = 0;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        // Traced: "0:12(5): error" stops i at 1 on ':' and then reads 12; "0(12) : error" stops at
        // '(' and also gives 12.
        if (i > 0 && i < line.size() && (line[i] == ':' || line[i] == '(')) {
            const std::size_t digits = i + 1;
            std::size_t j = digits;
            while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) {
                ++j;
            }
            // At most eight digits are read, so stoi cannot overflow an int.
            if (j > digits && j - digits < 9) {
                return std::stoi(line.substr(digits, j - digits));
            }
        }
    }
    return 0;
}

// The first few lines of a driver's log: one error usually brings a cascade.
std::string firstLines(const std::string& log, int count) {
    std::string kept;
    for (const std::string& line : orva::split(log, '\n')) {
        // Blank lines are skipped and not counted; a count of 0 gives an empty string.
        if (count == 0) {
            break;
        }
        if (!line.empty()) {
            kept += (kept.empty() ? "" : "\n") + line;
            --count;
        }
    }
    return kept;
}

// One line (from 1) of a text, without its indentation and cut to a length a
// message can carry; "" when there is no such line.
std::string lineOfText(const std::vector<std::string>& lines, int line) {
    if (line <= 0 || static_cast<std::size_t>(line) > lines.size()) {
        return "";
    }
    const std::string& whole = lines[static_cast<std::size_t>(line) - 1];
    const std::size_t first = whole.find_first_not_of(" \t");
    const std::string kept = first == std::string::npos ? "" : whole.substr(first);
    const std::size_t longest = 100;
    // A line of 120 characters becomes its first 100 followed by "...".
    return kept.size() > longest ? kept.substr(0, longest) + "..." : kept;
}

const char* stageName(GLenum type) {
    switch (type) {
    case GL_VERTEX_SHADER:
        return "vertex";
    case GL_FRAGMENT_SHADER:
        return "fragment";
    case GL_GEOMETRY_SHADER:
        return "geometry";
    default:
        return "shader";
    }
}

} // namespace

// This shader has no texts until loadFromFiles or loadFromSource is called.
Shader::Shader() : NodeResource(true) {
    allShaders.push_back(this);
}

// The stage files are read here; the geometry file is read only when asked for.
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
    // Removing the shader keeps the once-a-frame walk over allShaders from reaching a destroyed
    // one.
    const auto it = std::find(allShaders.begin(), allShaders.end(), this);
    if (it != allShaders.end()) {
        allShaders.erase(it);
    }
}

void Shader::loadFromFiles(const std::string& vertexFile, const std::string& fragmentFile) {
    this->vertexFile = vertexFile;
    this->fragmentFile = fragmentFile;
    // Read in stage order, so messages about the files come in that order.
    const std::string vertexText = orva::readFile(vertexFile, orva::shaderFile);
    const std::string fragmentText = orva::readFile(fragmentFile, orva::shaderFile);
    loadFromSource(vertexText, fragmentText);
}

void Shader::loadFromFiles(const std::string& vertexFile, const std::string& fragmentFile,
                           const std::string& geometryFile) {
    this->vertexFile = vertexFile;
    this->fragmentFile = fragmentFile;
    this->geometryFile = geometryFile;
    const std::string vertexText = orva::readFile(vertexFile, orva::shaderFile);
    const std::string fragmentText = orva::readFile(fragmentFile, orva::shaderFile);
    const std::string geometryText = orva::readFile(geometryFile, orva::shaderFile);
    loadFromSource(vertexText, fragmentText, geometryText);
}

// Only stores the texts. Load does nothing while the shader is loaded, so new texts take effect
// only after an unload and a load.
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
    // Passing the length explicitly means the text needs no terminating null.
    glShaderSource(stage, 1, &source, &length);
    glCompileShader(stage);
    GLint status = GL_FALSE;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE) {
        const std::string log = infoLog(stage, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(stage);
        // The text is split using the same length, so the quoted lines match the numbers the
        // driver reports.
        const std::vector<std::string> lines = orva::split(std::string(source, static_cast<std::size_t>(length)), '\n');
        const int line = firstLineInLog(log);
        const std::string origin = originOfLine(type, line);
        const std::string quoted = lineOfText(lines, line);
        // The whole text goes to the informational messages (ORVA_LOG=info),
        // a line each, led by its number; the error itself stays short.
        const std::string named = "Shader program \"" + programName() + "\"";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Log::info(named + ", " + stageName(type) + " text " + std::to_string(i + 1) + ": " + lines[i]);
        }
        Log::error(named + " could not be compiled: its " + stageName(type) + " text" +
                   (origin.empty() ? "" : " " + origin) + (quoted.empty() ? "" : " (\"" + quoted + "\")") + ": " +
                   firstLines(log, 3) + " (ORVA_LOG=info shows the whole text.)");
        // The stage object is already deleted, so only the marker is returned.
        return noStage;
    }
    return stage;
}

void Shader::load() {
    if (!loaded) {
        // Every stage is compiled even after one fails, so each failing stage gets its own
        // message.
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
        // Failed stages are left out; without a geometry text, geometry stays noStage and is
        // skipped.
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
            const std::string log = infoLog(programId, glGetProgramiv, glGetProgramInfoLog);
            failure = "Shader program \"" + programName() + "\" could not be loaded: " +
                      (stageMissing ? "a stage did not compile." : firstLines(log, 3));
            glDeleteProgram(programId);
            // No dangling name for the frame's draw or a later unload to use.
            programId = 0;
        }
        for (const GLuint stage : {vertex, fragment, geometry}) {
            if (stage != noStage) {
                // A deleted program has already let go of its stages, so only a live one detaches
                // them. The stage objects are freed either way, since the linked program keeps its
                // code.
                if (programId != 0) {
                    glDetachShader(programId, stage);
                }
                glDeleteShader(stage);
            }
        }
        if (!failure.empty()) {
            Log::error(failure);
        } else {
            // The locations are looked up only after a good link; GL gives -1 for any name the
            // program does not use.
            aVertexPositionLocation = glGetAttribLocation(programId, "aVertexPosition");
            aVertexColorLocation = glGetAttribLocation(programId, "aVertexColor");
            aVertexNormalsLocation = glGetAttribLocation(programId, "aVertexNormals");
            aVertexUVsLocation = glGetAttribLocation(programId, "aVertexUVs");
            numLightsLocation = glGetUniformLocation(programId, "numLights");
        }
    }
    // This runs even after a failure, so the shader counts as loaded with programId 0 and
    // hasProgram false.
    NodeLoadable::load();
}

void Shader::unload() {
    if (loaded) {
        // After a failed link programId is 0, which glIsProgram rejects, so such a shader takes
        // the warning branch.
        if (glIsProgram(programId)) {
            glDeleteProgram(programId);
            DrawState::reset();
            programId = 0;
            numLightsLocation = -1;
            aVertexPositionLocation = -1;
            aVertexColorLocation = -1;
            aVertexNormalsLocation = -1;
            aVertexUVsLocation = -1;
            // The shader is marked dirty again so its uniforms are configured for the next
            // program.
            isDirty = true;
            isCompiled = false;
        } else {
            Log::warn("not actually a shader?");
        }
    }
    NodeLoadable::unload();
}

void Shader::configureUniforms(MatrixStack*, RenderOptions*, NodeRenderable*) {}

// makeDirty, loadFromSource and unload set the flag, and configureUniforms runs once between
// settings.
void Shader::clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* node) {
    if (isDirty) {
        configureUniforms(matrixStack, renderOptions, node);
        isDirty = false;
    }
}

void Shader::makeDirty() {
    isDirty = true;
}

std::string Shader::programName() const {
    // "UNNAMED" counts as no name.
    if (!name.empty() && name != "UNNAMED") {
        return name;
    }
    const std::string suffix = ".vert";
    // For "shaders/blur.vert" this gives "shaders/blur"; a file named only ".vert" is too short
    // and comes back whole.
    if (vertexFile.size() > suffix.size() &&
        vertexFile.compare(vertexFile.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return vertexFile.substr(0, vertexFile.size() - suffix.size());
    }
    return vertexFile.empty() ? "without a name" : vertexFile;
}

std::string Shader::originOfLine(GLenum stage, int line) const {
    // Any stage other than these three falls back to the vertex file.
    const std::string& file = stage == GL_VERTEX_SHADER     ? vertexFile
                              : stage == GL_FRAGMENT_SHADER ? fragmentFile
                              : stage == GL_GEOMETRY_SHADER ? geometryFile
                                                            : vertexFile;
    if (file.empty()) {
        return line > 0 ? "at line " + std::to_string(line) : "";
    }
    return "from \"" + file + "\"" + (line > 0 ? ", line " + std::to_string(line) : "");
}

bool Shader::hasProgram() const {
    return programId != static_cast<GLuint>(-1) && programId != 0;
}
