/*
 * Builds a program's vertex and fragment GLSL by joining fixed text with each component's pieces
 * in list order, and passes load, unload and uniform work on to the components. compileShader
 * builds both texts while TextBuilder records the byte range of every component piece. It keeps
 * those texts and ranges so that originOfLine can map a compiler's line number back to the
 * component, the kind of piece and any included file. unload marks the shader and every component
 * dirty, so the next clean sends all uniforms again.
 */
#include "shaders/ComponentShaderBase.h"

#include "core/OwnedPointers.h"
#include "shaders/ShaderComponent.h"
#include "shaders/ShaderConstants.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

// NodeResource is a virtual base, so the most derived class builds it: always auto-release.
ComponentShaderBase::ComponentShaderBase(bool) : NodeResource(true) {}

// The components are owned and deleted here; geometryComponent is not deleted by this destructor.
ComponentShaderBase::~ComponentShaderBase() {
    orva::deleteFromLast(components);
}

namespace {

// Appends a piece of text, noting which component's piece it is.
class TextBuilder {
public:
    // With a null pieces pointer nothing is recorded and only the text is built, as
    // buildVertexShader and buildFragmentShader need.
    explicit TextBuilder(std::vector<ComponentShaderBase::Piece>* pieces) : pieces(pieces) {}

    // Text added this way belongs to no piece, so originOfLine reports its lines as the
    // generator's own text.
    void add(const std::string& piece) { text += piece; }
    // Records the half-open byte range of the piece. For example, text of 40 bytes plus a 12-byte
    // piece records {40, 52}. Empty pieces record nothing, so no zero-length range can match a
    // line.
    void add(const std::string& piece, const ShaderComponent* component, const char* what) {
        const std::size_t begin = text.size();
        text += piece;
        if (pieces != nullptr && !piece.empty()) {
            pieces->push_back({begin, text.size(), component, what});
        }
    }

    std::string text;

private:
    std::vector<ComponentShaderBase::Piece>* pieces;
};

// The class of a component as the source names it.
std::string className(const ShaderComponent& component) {
    // ShaderComponent has virtual members, so typeid on the reference gives the most derived
    // class, not ShaderComponent.
    const char* mangled = typeid(component).name();
    int status = 0;
    // On success the name comes back in a malloc'd buffer that must be freed; on failure the
    // mangled name is used instead.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name;
}

// Lines counted from 1, up to the offset.
int lineAt(const std::string& text, std::size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Where a line (from 1) starts; npos when the text is shorter.
std::size_t lineStart(const std::string& text, int line) {
    std::size_t offset = 0;
    for (int i = 1; i < line; ++i) {
        offset = text.find('\n', offset);
        if (offset == std::string::npos) {
            return std::string::npos;
        }
        ++offset;
    }
    return offset;
}

} // namespace

std::string ComponentShaderBase::buildVertexShader() {
    // Passes no piece list, so the ranges stored by compileShader stay as they were.
    return vertexText(nullptr);
}

std::string ComponentShaderBase::vertexText(std::vector<Piece>* pieces) const {
    // With a geometry stage the vertex outputs get a suffix, while the fragment text keeps the
    // plain input names.
    const std::string suffix = geometryComponent != nullptr ? GLSL_GEO_SUFFIX : GLSL_EMPTY;
    TextBuilder text(pieces);
    text.add("#version 150" + GLSL_ENDL);
    text.add("in vec3 " + GL_ATTRIBUTE_ID_VERTEX_POSITION + GLSL_SEMI_ENDL);
    text.add("in vec3 " + GL_ATTRIBUTE_ID_VERTEX_NORMALS + GLSL_SEMI_ENDL);
    text.add("in vec4 " + GL_ATTRIBUTE_ID_VERTEX_COLOR + GLSL_SEMI_ENDL);
    text.add("in vec2 " + GL_ATTRIBUTE_ID_VERTEX_UVS + GLSL_SEMI_ENDL);
    text.add("out vec3 fragVert" + suffix + GLSL_SEMI_ENDL);
    text.add("out vec3 fragNormal" + suffix + GLSL_SEMI_ENDL);
    text.add("out vec4 fragColor" + suffix + GLSL_SEMI_ENDL);
    text.add("out vec2 fragUV" + suffix + GLSL_SEMI_ENDL);
    if (geometryComponent != nullptr) {
        // Added without a component, so errors in it are not traced to any piece.
        text.add(geometryComponent->vertexDeclarationsText());
    }
    for (ShaderComponent* component : components) {
        text.add(component->vertexDeclarationsText(), component, "vertex declarations");
    }
    text.add("void main(){" + GLSL_ENDL);
    // The uneven spacing around "=" is part of the generated text.
    text.add(GLSL_TAB + "fragVert" + suffix + "= aVertexPosition" + GLSL_SEMI_ENDL);
    text.add(GLSL_TAB + "fragNormal" + suffix + " = aVertexNormals" + GLSL_SEMI_ENDL);
    text.add(GLSL_TAB + "fragColor" + suffix + "= aVertexColor" + GLSL_SEMI_ENDL);
    text.add(GLSL_TAB + "fragUV" + suffix + " = aVertexUVs" + GLSL_SEMI_ENDL);
    for (ShaderComponent* component : components) {
        text.add(component->vertexBodyText(), component, "vertex body");
    }
    if (geometryComponent != nullptr) {
        text.add(geometryComponent->vertexMainEndText());
    }
    text.add("}");
    return text.text;
}

std::string ComponentShaderBase::buildFragmentShader() {
    return fragmentText(nullptr);
}

// Fragment bodies run on modFrag before outColor is set. The out-colour pieces run after it, so
// only they can carry modFrag into the output.
std::string ComponentShaderBase::fragmentText(std::vector<Piece>* pieces) const {
    TextBuilder text(pieces);
    text.add("#version 150" + GLSL_ENDL);
    text.add("in vec3 fragVert" + GLSL_SEMI_ENDL);
    text.add("in vec3 fragNormal" + GLSL_SEMI_ENDL);
    text.add("in vec4 fragColor" + GLSL_SEMI_ENDL);
    text.add("in vec2 fragUV" + GLSL_SEMI_ENDL);
    text.add("out vec4 outColor" + GLSL_SEMI_ENDL);
    for (ShaderComponent* component : components) {
        text.add(component->fragmentDeclarationsText(), component, "fragment declarations");
    }
    text.add("void main(){" + GLSL_ENDL);
    text.add("vec4 modFrag = fragColor" + GLSL_SEMI_ENDL);
    for (ShaderComponent* component : components) {
        text.add(component->fragmentBodyText(), component, "fragment body");
    }
    // The output starts as opaque white; each out-colour piece then changes it in list order.
    text.add(GL_OUT_OUT_COLOR + " = vec4(1)" + GLSL_SEMI_ENDL);
    for (ShaderComponent* component : components) {
        text.add(component->outColorText(), component, "out-colour piece");
    }
    text.add("}");
    return text.text;
}

std::string ComponentShaderBase::programName() const {
    // "UNNAMED" counts as having no name.
    if (!name.empty() && name != "UNNAMED") {
        return name;
    }
    std::string list;
    for (const ShaderComponent* component : components) {
        list += (list.empty() ? "" : ", ") + className(*component);
    }
    // For example, a text shader's components give "generated from ShaderComponentText,
    // ShaderComponentMVP, ShaderComponentDepthOffset".
    return "generated from " + (list.empty() ? std::string("no components") : list);
}

std::string ComponentShaderBase::originOfLine(GLenum stage, int line) const {
    // Other stages, such as geometry, have no recorded pieces.
    if (stage != GL_VERTEX_SHADER && stage != GL_FRAGMENT_SHADER) {
        return Shader::originOfLine(stage, line);
    }
    if (line <= 0) {
        return "";
    }
    // The pieces noted by compileShader hold for the text compiled unless
    // other texts were stored since.
    const std::vector<Piece>& pieces = stage == GL_VERTEX_SHADER ? vertexPieces : fragmentPieces;
    const std::string& text = stage == GL_VERTEX_SHADER ? piecedVertex : piecedFragment;
    const std::string& compiled = stage == GL_VERTEX_SHADER ? vertexSource : fragmentSource;
    const std::string where = "at line " + std::to_string(line);
    // If the stored sources changed since compileShader, or the line is past the text, only the
    // line number can be given.
    const std::size_t offset = lineStart(compiled, line);
    if (text != compiled || offset == std::string::npos) {
        return where;
    }
    // Pieces do not overlap, so at most one holds the line's first byte.
    for (const Piece& piece : pieces) {
        if (offset < piece.begin || offset >= piece.end) {
            continue;
        }
        std::string origin = where + ", in the " + piece.what + " of " + className(*piece.component);
        const std::string pieceText = text.substr(piece.begin, piece.end - piece.begin);
        for (const auto& [path, fileText] : piece.component->includedFiles()) {
            // The file is found by searching for its text inside the piece, and only its first
            // match counts. Empty file text is skipped because it would match everywhere. For
            // example, a piece at 100 holding the file at 10, with the line at 130, gives inPiece
            // 30 and the file's line at offset 20.
            const std::size_t found = fileText.empty() ? std::string::npos : pieceText.find(fileText);
            const std::size_t inPiece = offset - piece.begin;
            if (found != std::string::npos && inPiece >= found && inPiece < found + fileText.size()) {
                origin += ", from \"" + path + "\", line " + std::to_string(lineAt(fileText, inPiece - found));
            }
        }
        return origin;
    }
    // The line lies in the fixed text or in the geometry component's text.
    return where + ", in the generator's own text";
}

void ComponentShaderBase::compileShader() {
    // The pieces are noted as the texts are made, so a compile error can be
    // traced to the component (and file) that wrote the line.
    vertexPieces.clear();
    fragmentPieces.clear();
    std::string vertex = vertexText(&vertexPieces);
    std::string fragment = fragmentText(&fragmentPieces);
    // Copies are kept before the texts are moved, so originOfLine can check them against the
    // stored sources.
    piecedVertex = vertex;
    piecedFragment = fragment;
    if (geometryComponent != nullptr) {
        loadFromSource(std::move(vertex), std::move(fragment), geometryComponent->geometryShaderText());
    } else {
        loadFromSource(std::move(vertex), std::move(fragment));
    }
    isCompiled = true;
}

void ComponentShaderBase::load() {
    if (loaded) {
        return;
    }
    Shader::load();
    for (ShaderComponent* component : components) {
        component->load();
    }
    // A reload counts as compiled again (unloading cleared the flag).
    compileShader();
}

void ComponentShaderBase::unload() {
    if (!loaded) {
        return;
    }
    // Components release their part before the program itself is unloaded.
    for (ShaderComponent* component : components) {
        component->unload();
    }
    Shader::unload();
    makeDirty();
    // The new program starts with default uniforms: every component must send again.
    for (ShaderComponent* component : components) {
        // The component's shader is this owning shader; it is marked dirty again through the
        // component.
        if (component->shader != nullptr) {
            component->shader->makeDirty();
        }
        component->isDirty = true;
    }
}

void ComponentShaderBase::configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions,
                                            NodeRenderable* node) {
    for (ShaderComponent* component : components) {
        component->configureUniforms(matrixStack, renderOptions, node);
    }
}

void ComponentShaderBase::clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* node) {
    // One component that configures every draw makes every component configure at every draw.
    bool everyDraw = false;
    for (ShaderComponent* component : components) {
        everyDraw = everyDraw || component->configuresEveryDraw();
    }
    // The shader itself stays clean; components send only what changed.
    if (isDirty || everyDraw) {
        // Components' own flags are left as they are, so a component that is still dirty sends
        // again in its clean below.
        configureUniforms(matrixStack, renderOptions, node);
        isDirty = false;
    }
    for (ShaderComponent* component : components) {
        component->clean(matrixStack, renderOptions, node);
    }
    // The geometry component is cleaned last, after the list.
    if (geometryComponent != nullptr) {
        geometryComponent->clean(matrixStack, renderOptions, node);
    }
}
