#pragma once

#include "rendering/MeshEntity.h"

class MeshInterface;

// The water's surface as the depth buffer sees it: a flat plane at the
// water's level over the water mesh's extent, drawn into depth only.
//
// The water's shader moves each vertex up or down on the screen by its wave
// but keeps its depth, so the depth it leaves belongs to the waves' place
// rather than the surface's: where the water meets the deck of a floor at the
// same height, the deck and the water win pixel by pixel in ragged patches.
// Drawn right after the water, this plane puts the surface's own depth in
// their place: the waves only colour, and what meets the water is cut along
// one straight line. Its draw takes no depth offset, so anything drawn later
// at the water's very height wins the tie by its own.
class WaterDepthPlane : public MeshEntity {
public:
    // Covers the extent (x and z) of the water's mesh; draws with a shader of its own.
    explicit WaterDepthPlane(MeshInterface* waterMesh);

    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
};
