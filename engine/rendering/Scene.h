#pragma once

#include "core/Entity.h"

#include <vector>

class Game;
class Keyboard;
class Mouse;

// The root of one screen: an entity whose tree is updated and drawn by the game.
class Scene : public Entity {
public:
    Game* game;
    Mouse* mouse;
    Keyboard* keyboard;

    explicit Scene(Game* game);

    void update(Step* step) override;
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    void load() override;
    void unload() override;
};
