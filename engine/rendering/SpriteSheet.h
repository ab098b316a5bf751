#pragma once

#include "core/Geometry.h"
#include "core/Node.h"
#include "core/NodeUpdatable.h"

#include <cstddef>
#include <vector>

class Texture;

// The picture a sprite's frames are cut from (not null). Holds one reference on
// it, so a sprite that swaps it in and out of its mesh never frees it.
class SpriteSheet : public Node {
public:
    Texture* texture;

    explicit SpriteSheet(Texture* texture);
    SpriteSheet(const SpriteSheet&) = delete;
    SpriteSheet& operator=(const SpriteSheet&) = delete;
    ~SpriteSheet() override;
};

// A looping run of frames, each a rectangle of texture coordinates shown for
// frameDuration seconds.
class SpriteSheetAnimation : public virtual NodeUpdatable {
public:
    std::vector<orva::Rectangle> frames;
    std::size_t currentFrame = 0;
    double frameDuration;
    // Seconds spent in the current frame so far.
    double frameTime = 0.0;

    SpriteSheetAnimation(std::vector<orva::Rectangle> frames, double frameDuration);

    // Advances by the step's delta time, wrapping after the last frame. A
    // duration of zero or less shows each frame for one update.
    void update(Step* step) override;
};
