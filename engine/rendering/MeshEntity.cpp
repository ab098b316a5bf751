/*
 * Puts a mesh into the scene graph with the shader it is drawn with. The constructor hangs the
 * mesh in a Transform of its own under childTransform and counts it. setShader then swaps the
 * shader's reference counts. render sets this entity's shader on the render options for its
 * subtree and puts back the previous one afterwards. load and unload pass to the mesh and shader
 * only when the entity is not yet loaded, or is loaded, and then leave the flag to Entity.
 */
#include "rendering/MeshEntity.h"

#include "core/Transform.h"
#include "rendering/MeshInterface.h"
#include "rendering/RenderOptions.h"
#include "rendering/Shader.h"

MeshEntity::MeshEntity(MeshInterface* mesh, Shader* shader, bool configureDefaultAttributes)
    : mesh(mesh), meshTransform(childTransform->addChild(mesh, true)) {
    // Counted before setShader may throw: the child Transform's release then
    // balances it, so a refused shader neither leaks the mesh nor skews its count.
    mesh->incrementReferenceCount();
    setShader(shader, configureDefaultAttributes);
}

void MeshEntity::setShader(Shader* newShader, bool configureDefaultAttributes) {
    if (newShader != nullptr && !newShader->isCompiled) {
        throw "shader not compiled; cannot setShader";
    }
    // Giving the entity the shader it already has changes no count, so its references are never
    // counted twice.
    if (newShader != shader) {
        if (newShader != nullptr) {
            newShader->incrementReferenceCount();
        }
        if (shader != nullptr) {
            shader->decrementAndDelete();
        }
        shader = newShader;
    }
    if (newShader != nullptr && configureDefaultAttributes && mesh != nullptr) {
        load();
    }
}

void MeshEntity::update(Step* step) {
    Entity::update(step);
}

void MeshEntity::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    if (!visible) {
        return;
    }
    // Restored after the subtree is drawn, so the entities drawn after this one do not inherit
    // this entity's shader.
    Shader* previousShader = renderOptions->shader;
    applyShader(renderOptions);
    Entity::render(matrixStack, renderOptions);
    renderOptions->shader = previousShader;
}

void MeshEntity::load() {
    if (!loaded) {
        if (mesh != nullptr) {
            mesh->load();
        }
        if (shader != nullptr) {
            shader->load();
        }
        // Binding the attributes needs the mesh's buffers and the shader's locations, so it comes
        // after both loads.
        if (mesh != nullptr && shader != nullptr) {
            mesh->setUpVertexAttributes(shader);
        }
    }
    Entity::load();
}

void MeshEntity::unload() {
    // Only a loaded entity unloads its parts, so a second unload leaves a shader that other
    // entities share untouched.
    if (loaded) {
        if (shader != nullptr) {
            shader->unload();
        }
        if (mesh != nullptr) {
            mesh->unload();
        }
    }
    Entity::unload();
}
