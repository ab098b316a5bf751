#pragma once

#include "core/NodeLoadable.h"

#include <GL/glew.h>
#include <map>
#include <string>

class ComponentShaderBase;
class MatrixStack;
class NodeRenderable;
class RenderOptions;

// One feature of a generated program: five pieces of GLSL text and the uniforms
// behind them. Owned and deleted by its shader.
class ShaderComponent : public virtual NodeLoadable {
public:
    ComponentShaderBase* const shader;
    // Set at construction and whenever the shader unloads.
    bool isDirty = true;

    explicit ShaderComponent(ComponentShaderBase* shader);
    ShaderComponent(const ShaderComponent&) = delete;
    ShaderComponent& operator=(const ShaderComponent&) = delete;

    virtual std::string vertexDeclarationsText() = 0;
    virtual std::string fragmentDeclarationsText() = 0;
    virtual std::string vertexBodyText() = 0;
    // Statements working on the local colour modFrag.
    virtual std::string fragmentBodyText() = 0;
    // Statements working on the output outColor.
    virtual std::string outColorText() = 0;
    virtual void configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions,
                                   NodeRenderable* renderable) = 0;
    // Sends the uniforms only while dirty.
    virtual void clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* renderable);
    // True for a component whose values belong to the drawn mesh: its shader then
    // configures every component at every draw, and each sends what changed.
    virtual bool configuresEveryDraw() const;

    // The files this component's pieces took text from, by path, with the text
    // read last; a compile error in that text is traced back to the file.
    const std::map<std::string, std::string>& includedFiles() const { return included; }

protected:
    // The whole text of a GLSL file (a regular file within orva::shaderFile's
    // size; "" after an error naming it otherwise), remembered as included.
    std::string includeFile(const std::string& path);

    // The uniform's location in the owning shader's program; -1 when the program lacks it.
    GLint uniformLocation(const std::string& name) const;
    // A uniform the program lacks (location -1) is skipped.
    static void sendFloat(GLint location, float value);
    // The same, skipped also when value is what was sent last; sent holds that
    // value, and NaN (unsentFloat) when the program has had none from us.
    static void sendFloatIfChanged(GLint location, float value, float& sent);
    static const float unsentFloat;

private:
    std::map<std::string, std::string> included;
};

// A component that supplies a whole geometry stage. Nothing in the engine makes
// one yet; the generator calls these when a shader has one.
class GeometryComponent {
public:
    virtual ~GeometryComponent() = default;
    virtual std::string geometryShaderText() = 0;
    virtual std::string vertexDeclarationsText() = 0;
    virtual std::string vertexMainEndText() = 0;
    virtual void clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* renderable) = 0;
};
