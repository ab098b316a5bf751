#include "assets/AssetMesh.h"

#include "assets/AssetSource.h"
#include "assets/ObjLoader.h"
#include "assets/Scenario.h"
#include "core/OwnedPointers.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"

#include <utility>

namespace {

// No fallback file: an entry without "src" gets a cube.
const orva::AssetSourceRule meshSource = {"NO_MESH", "assets/meshes/", "",
                                          "Loaded mesh without a src: Cube substitution in effect."};

} // namespace

AssetMesh::AssetMesh(Json::Value json, Scenario* scenario) : Asset(json, scenario) {
    const std::string file = orva::resolveAssetSource(json, meshSource, describe());
    if (!file.empty()) {
        orva::ObjText obj = orva::readObjFile(file);
        // Weighed before the parse, so entries naming one large file again and
        // again stop at the scenario's budget having parsed only what fits.
        if (scenario != nullptr && !scenario->meshesFit(obj.most)) {
            unmade = obj.most;
            return;
        }
        meshes = orva::parseObj(std::move(obj), false);
        return;
    }
    QuadMesh* cube = MeshFactory::getCubeMesh(0.5f);
    meshes.push_back(new TriMesh(cube));
    delete cube;
}

// Outright, whatever the counts: holders of the meshes must not outlive the asset.
AssetMesh::~AssetMesh() {
    orva::deleteFromLast(meshes);
}

AssetMesh* AssetMesh::create(Json::Value json, Scenario* scenario) {
    return new AssetMesh(json, scenario);
}

MeshAmount AssetMesh::meshAmount() const {
    MeshAmount amount = unmade;
    for (const TriMesh* mesh : meshes) {
        amount += mesh->amount();
    }
    return amount;
}

void AssetMesh::load() {
    if (!loaded) {
        for (TriMesh* mesh : meshes) {
            mesh->load();
        }
    }
    NodeLoadable::load();
}

void AssetMesh::unload() {
    if (loaded) {
        for (TriMesh* mesh : meshes) {
            mesh->unload();
        }
    }
    NodeLoadable::unload();
}
