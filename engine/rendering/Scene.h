#pragma once

#include "core/Entity.h"

#include <vector>

class Camera;
class Game;
class Keyboard;
class Mouse;
struct Light;

// The root of one screen: an entity whose tree is updated and drawn by the game
// through its active camera. It owns neither its cameras nor its lights; what
// hangs in its tree belongs to the tree.
class Scene : public Entity {
public:
    Game* game;
    Mouse* mouse;
    Keyboard* keyboard;
    Camera* activeCamera = nullptr;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;

    explicit Scene(Game* game);

    void update(Step* step) override;
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    void load() override;
    void unload() override;
};
