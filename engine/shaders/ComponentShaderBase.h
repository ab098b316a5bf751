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

    // "generated from" and its components' classes, unless it was given a name.
    std::string programName() const override;
    // The component and piece that wrote the line, and the file it came from
    // when the component took it from one.
    std::string originOfLine(GLenum stage, int line) const override;

    // Where one component's piece lies in a generated text.
    struct Piece {
        std::size_t begin;
        std::size_t end;
        const ShaderComponent* component;
        const char* what;
    };
private:
    // The texts, with the pieces noted when pieces is not null.
    std::string vertexText(std::vector<Piece>* pieces) const;
    std::string fragmentText(std::vector<Piece>* pieces) const;

    // The texts of the last compileShader and where their pieces lie.
    std::string piecedVertex;
    std::string piecedFragment;
    std::vector<Piece> vertexPieces;
    std::vector<Piece> fragmentPieces;
};
