/*
 * Caches the model-view-projection product. Each setter marks it dirty, and getMVP recomputes only
 * what changed, reusing projection times view while only the model matrix moves.
 */
#include "core/MatrixStack.h"

#include "core/Log.h"

void MatrixStack::pushMatrix() {
    // Pushing leaves the current matrix as it was, so the cached product stays valid and is not
    // marked dirty.
    modelMatrixStack.push_back(currentModelMatrix);
}

void MatrixStack::popMatrix() {
    if (modelMatrixStack.empty()) {
        currentModelMatrix = glm::mat4(1.0f);
        orva::exitWithError("MatrixStack::popMatrix called on an empty stack");
    }
    currentModelMatrix = modelMatrixStack.back();
    modelMatrixStack.pop_back();
    mvpDirty = true;
}

void MatrixStack::applyMatrix(const glm::mat4& m) {
    currentModelMatrix = currentModelMatrix * m;
    mvpDirty = true;
}

const glm::mat4& MatrixStack::getMVP() {
    if (mvpDirty) {
        // When only the model matrix changed, vp stays clean and just the last multiplication is
        // redone.
        if (vpDirty) {
            vp = projectionMatrix * viewMatrix;
            vpDirty = false;
        }
        mvp = vp * currentModelMatrix;
        mvpDirty = false;
    }
    return mvp;
}

void MatrixStack::setViewMatrix(const glm::mat4& view) {
    viewMatrix = view;
    vpDirty = true;
    mvpDirty = true;
}

void MatrixStack::setProjectionMatrix(const glm::mat4& projection) {
    projectionMatrix = projection;
    vpDirty = true;
    mvpDirty = true;
}
