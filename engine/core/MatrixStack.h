#pragma once

#include <glm/mat4x4.hpp>
#include <vector>

// The matrices of one drawing pass: view, projection and the stack of model
// matrices built up on the way down the tree. The products are computed only
// when a draw asks for them.
class MatrixStack {
public:
    glm::mat4 viewMatrix{1.0f};
    glm::mat4 projectionMatrix{1.0f};
    glm::mat4 mvp{1.0f};
    bool mvpDirty = false;
    glm::mat4 vp{1.0f};
    bool vpDirty = false;
    glm::mat4 currentModelMatrix{1.0f};
    std::vector<glm::mat4> modelMatrixStack;

    void pushMatrix();
    // An unbalanced pop is a programming error and ends the program.
    void popMatrix();
    // m acts first on the vertices: current = current * m.
    void applyMatrix(const glm::mat4& m);
    const glm::mat4& getMVP();

    void setViewMatrix(const glm::mat4& view);
    void setProjectionMatrix(const glm::mat4& projection);
};
