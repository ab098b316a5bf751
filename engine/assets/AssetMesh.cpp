#include "assets/AssetMesh.h"

#include "assets/AssetSource.h"
#include "assets/ObjLoader.h"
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
    const Holding holding{"meshes", file, "the entry was refused. Use fewer or smaller meshes.", true};
    if (!file.empty()) {
        orva::ObjText obj = orva::readObjFile(file);
        // Weighed before the parse by the most its text can make, in memory and
        // on the card, so entries naming one large file again and again stop at
        // the budget having parsed only what fits.
        if (!holdMeshes(shares, obj.most, holding)) {
            return;
        }
        meshes = orva::parseObj(std::move(obj), false);
    } else {
        QuadMesh* cube = MeshFactory::getCubeMesh(0.5f);
        meshes.push_back(new TriMesh(cube));
        delete cube;
    }
    MeshAmount made;
    for (TriMesh* mesh : meshes) {
        mesh->releaseSpareRoom();
        made += mesh->amount();
    }
    // The shares follow what is held: for a file no more than was weighed,
    // for a cube its few bytes.
    if (!holdMeshes(shares, made, holding)) {
        orva::deleteFromLast(meshes);
    }
}

std::uint64_t AssetMesh::meshBytesHeld(const MeshAmount& amount) {
    return 2 * amount.bytes + amount.meshes * MeshInterface::objectBytes;
}

// Outright, whatever the counts: holders of the meshes must not outlive the asset.
AssetMesh::~AssetMesh() {
    orva::deleteFromLast(meshes);
}

AssetMesh* AssetMesh::create(Json::Value json, Scenario* scenario) {
    return new AssetMesh(json, scenario);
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
