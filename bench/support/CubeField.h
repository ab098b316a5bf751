#pragma once

#include "rendering/Scene.h"

class ComponentShaderBase;
class ProgrammaticTexture;
class Transform;

// count textured, unlit cubes in rows and columns facing a perspective camera.
// Each cube is a MeshEntity with a cube mesh of its own; all of them share one
// mipmapped texture and one shader (model-view-projection and texture).
class CubeField : public Scene {
public:
    // Holds every cube: hiding it draws the frame without them.
    Transform* cubes = nullptr;

    // aspect is the width over the height of the frame the field is framed for.
    CubeField(Game* game, int count, float aspect);
    ~CubeField() override;

    // Clears the frame, then draws the scene.
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;

private:
    ComponentShaderBase* shader = nullptr;
    ProgrammaticTexture* texture = nullptr;
};
