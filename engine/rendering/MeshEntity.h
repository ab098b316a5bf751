#pragma once

#include "core/Entity.h"
#include "rendering/NodeShadable.h"

class MeshInterface;
class Shader;

// A mesh in the scene graph together with the shader it is drawn with. The mesh
// hangs in a Transform of its own under the entity's child Transform; the entity
// counts it once, and that Transform gives the reference back when destroyed.
class MeshEntity : public Entity, public NodeShadable {
public:
    MeshInterface* mesh;
    // The Transform that wraps the mesh under the child Transform.
    Transform* meshTransform;

    // mesh must not be null. Throws like setShader; the mesh is then released again.
    MeshEntity(MeshInterface* mesh, Shader* shader, bool configureDefaultAttributes);

    // Throws "shader not compiled; cannot setShader" for a shader whose texts are
    // not assembled, keeping the previous one. With configureDefaultAttributes an
    // entity that is not loaded yet is loaded, binding the mesh's attributes to
    // the shader; a loaded one keeps the binding of its first load.
    virtual void setShader(Shader* shader, bool configureDefaultAttributes);

    void update(Step* step) override;
    // Draws the subtree with the pass's override shader, or else with this
    // entity's, and gives the options back their previous shader afterwards.
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    void load() override;
    void unload() override;
};
