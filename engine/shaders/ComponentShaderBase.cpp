#include "shaders/ComponentShaderBase.h"

#include "core/OwnedPointers.h"
#include "shaders/ShaderComponent.h"
#include "shaders/ShaderConstants.h"

// NodeResource is a virtual base, so the most derived class builds it: always auto-release.
ComponentShaderBase::ComponentShaderBase(bool) : NodeResource(true) {}

ComponentShaderBase::~ComponentShaderBase() {
    orva::deleteFromLast(components);
}

std::string ComponentShaderBase::buildVertexShader() {
    const std::string suffix = geometryComponent != nullptr ? GLSL_GEO_SUFFIX : GLSL_EMPTY;
    std::string text = "#version 150" + GLSL_ENDL;
    text += "in vec3 " + GL_ATTRIBUTE_ID_VERTEX_POSITION + GLSL_SEMI_ENDL;
    text += "in vec3 " + GL_ATTRIBUTE_ID_VERTEX_NORMALS + GLSL_SEMI_ENDL;
    text += "in vec4 " + GL_ATTRIBUTE_ID_VERTEX_COLOR + GLSL_SEMI_ENDL;
    text += "in vec2 " + GL_ATTRIBUTE_ID_VERTEX_UVS + GLSL_SEMI_ENDL;
    text += "out vec3 fragVert" + suffix + GLSL_SEMI_ENDL;
    text += "out vec3 fragNormal" + suffix + GLSL_SEMI_ENDL;
    text += "out vec4 fragColor" + suffix + GLSL_SEMI_ENDL;
    text += "out vec2 fragUV" + suffix + GLSL_SEMI_ENDL;
    if (geometryComponent != nullptr) {
        text += geometryComponent->vertexDeclarationsText();
    }
    for (ShaderComponent* component : components) {
        text += component->vertexDeclarationsText();
    }
    text += "void main(){" + GLSL_ENDL;
    // The uneven spacing around "=" is part of the generated text.
    text += GLSL_TAB + "fragVert" + suffix + "= aVertexPosition" + GLSL_SEMI_ENDL;
    text += GLSL_TAB + "fragNormal" + suffix + " = aVertexNormals" + GLSL_SEMI_ENDL;
    text += GLSL_TAB + "fragColor" + suffix + "= aVertexColor" + GLSL_SEMI_ENDL;
    text += GLSL_TAB + "fragUV" + suffix + " = aVertexUVs" + GLSL_SEMI_ENDL;
    for (ShaderComponent* component : components) {
        text += component->vertexBodyText();
    }
    if (geometryComponent != nullptr) {
        text += geometryComponent->vertexMainEndText();
    }
    text += "}";
    return text;
}

std::string ComponentShaderBase::buildFragmentShader() {
    std::string text = "#version 150" + GLSL_ENDL;
    text += "in vec3 fragVert" + GLSL_SEMI_ENDL;
    text += "in vec3 fragNormal" + GLSL_SEMI_ENDL;
    text += "in vec4 fragColor" + GLSL_SEMI_ENDL;
    text += "in vec2 fragUV" + GLSL_SEMI_ENDL;
    text += "out vec4 outColor" + GLSL_SEMI_ENDL;
    for (ShaderComponent* component : components) {
        text += component->fragmentDeclarationsText();
    }
    text += "void main(){" + GLSL_ENDL;
    text += "vec4 modFrag = fragColor" + GLSL_SEMI_ENDL;
    for (ShaderComponent* component : components) {
        text += component->fragmentBodyText();
    }
    text += GL_OUT_OUT_COLOR + " = vec4(1)" + GLSL_SEMI_ENDL;
    for (ShaderComponent* component : components) {
        text += component->outColorText();
    }
    text += "}";
    return text;
}

void ComponentShaderBase::compileShader() {
    if (geometryComponent != nullptr) {
        loadFromSource(buildVertexShader(), buildFragmentShader(), geometryComponent->geometryShaderText());
    } else {
        loadFromSource(buildVertexShader(), buildFragmentShader());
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
    for (ShaderComponent* component : components) {
        component->unload();
    }
    Shader::unload();
    makeDirty();
    // The new program starts with default uniforms: every component must send again.
    for (ShaderComponent* component : components) {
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
    bool everyDraw = false;
    for (ShaderComponent* component : components) {
        everyDraw = everyDraw || component->configuresEveryDraw();
    }
    // The shader itself stays clean; components send only what changed.
    if (isDirty || everyDraw) {
        configureUniforms(matrixStack, renderOptions, node);
        isDirty = false;
    }
    for (ShaderComponent* component : components) {
        component->clean(matrixStack, renderOptions, node);
    }
    if (geometryComponent != nullptr) {
        geometryComponent->clean(matrixStack, renderOptions, node);
    }
}
