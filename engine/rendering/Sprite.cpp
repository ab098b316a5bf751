#include "rendering/Sprite.h"

#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"
#include "rendering/SpriteSheet.h"

Sprite::Sprite(Shader* shader) : MeshEntity(MeshFactory::getPlaneMesh(0.5f, 0.5f, true), shader, true) {}

void Sprite::update(Step* step) {
    MeshEntity::update(step);
    if (currentAnimation == nullptr || !playAnimation) {
        return;
    }
    mesh->dirty = true;
    currentAnimation->update(step);
    if (!currentAnimation->frames.empty()) {
        setUVs(currentAnimation->frames.at(currentAnimation->currentFrame));
    }
    if (spriteSheet != nullptr) {
        // The sheet's texture goes on before the old ones come off: when it is
        // among them, dropping those first could free it before it is pushed.
        mesh->pushTexture(spriteSheet->texture);
        while (mesh->textures.size() > 1) {
            mesh->removeTextureAt(0);
        }
    }
}

void Sprite::setUVs(const orva::Rectangle& r) {
    const orva::Point corners[] = {r.getTopLeft(), r.getTopRight(), r.getBottomRight(), r.getBottomLeft()};
    for (unsigned vertex = 0; vertex < 4; ++vertex) {
        mesh->setUV(vertex, corners[vertex].x, corners[vertex].y);
    }
}
