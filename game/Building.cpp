/*
 * Places a definition's mesh: either a variant drawn at random, or, when the definition is null or
 * lists none, a logged error and a fresh empty mesh.
 */
#include "Building.h"

#include "AssetBuilding.h"

#include "core/Log.h"
#include "core/Random.h"
#include "rendering/MeshInterface.h"

namespace {

MeshInterface* meshToShow(AssetBuilding* definition) {
    MeshInterface* mesh = definition != nullptr ? randomMesh(definition->meshes) : nullptr;
    if (mesh == nullptr) {
        Log::error("Building \"" + (definition != nullptr ? definition->id : std::string("(none)")) +
                   "\" has no mesh to show.");
        // Released with the building, which holds the only reference.
        mesh = new TriMesh(true);
    }
    return mesh;
}

} // namespace

// flat is taken from whichever mesh was chosen: a bounding box of height 0 or less counts as flat.
Building::Building(AssetBuilding* definition, Shader* shader)
    : MeshEntity(meshToShow(definition), shader, true), definition(definition),
      flat(mesh->calcBoundingBox().height <= 0.0f) {}

MeshInterface* randomMesh(std::vector<MeshInterface*> meshes) {
    if (meshes.empty()) {
        return nullptr;
    }
    // The generator's value modulo the list size picks the index, so a single variant is always
    // chosen.
    return meshes[static_cast<std::size_t>(orva::ranArrCycle()) % meshes.size()];
}
