#pragma once

#include "rendering/MeshEntity.h"

#include <vector>

class AssetBuilding;
class MeshInterface;
class Shader;

// A placed building: one randomly chosen mesh variant of its definition.
class Building : public MeshEntity {
public:
    // Not owned: definitions live as long as the buildings scenario.
    AssetBuilding* definition;
    // Its mesh lies in the floor's plane: the empty and blocked cells.
    const bool flat;

    // A definition without variants is reported and shows an empty mesh.
    Building(AssetBuilding* definition, Shader* shader);
};

// One element drawn with the engine's generator; null for an empty list.
MeshInterface* randomMesh(std::vector<MeshInterface*> meshes);
