#pragma once

#include "core/Geometry.h"
#include "rendering/MeshEntity.h"

class SpriteSheet;
class SpriteSheetAnimation;

// A unit quad centred on the origin that can play frames of a sprite sheet.
// The sheet and the animation belong to whoever sets them.
class Sprite : public MeshEntity {
public:
    // The sheet whose texture the sprite shows while animating.
    SpriteSheet* spriteSheet = nullptr;
    SpriteSheetAnimation* currentAnimation = nullptr;
    bool playAnimation = true;

    explicit Sprite(Shader* shader);

    // Updates the tree; while an animation plays, advances it and shows its
    // current frame of the sheet's texture.
    void update(Step* step) override;
    // Maps the quad onto r, its top edge at r's top (v = y + height).
    void setUVs(const orva::Rectangle& r);
};
