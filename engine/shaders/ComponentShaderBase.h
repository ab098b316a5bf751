#pragma once

#include "rendering/Shader.h"

#include <string>
#include <vector>

class GeometryComponent;
class ShaderComponent;

// A shader whose program texts are generated from an ordered list of components.
// Always an auto-release resource.
class ComponentShaderBase : public Shader {
public:
    // In the order their pieces appear and their uniforms are sent; owned.
    std::vector<ShaderComponent*> components;
    GeometryComponent* geometryComponent = nullptr;

    // The argument has no effect: a component shader always releases itself.
    explicit ComponentShaderBase(bool autoRelease);
    ~ComponentShaderBase() override;

    std::string buildVertexShader();
    std::string buildFragmentShader();
    // Stores the generated texts as the shader's sources; no GL work.
    void compileShader();

    void load() override;
    void unload() override;
    void configureUniforms(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* node) override;
    void clean(MatrixStack* matrixStack, RenderOptions* renderOptions, NodeRenderable* node) override;
};
