#pragma once

#include "assets/Asset.h"
#include "rendering/MeshAmount.h"

#include <vector>

class TriMesh;

// The shapes of an OBJ file as triangle meshes, or a unit cube without a file.
class AssetMesh : public Asset {
public:
    // Owned, in the file's shape order. Holders that counted one of them must
    // not outlive the asset: it deletes them whatever their counts.
    std::vector<TriMesh*> meshes;

    AssetMesh(Json::Value json, Scenario* scenario);
    ~AssetMesh() override;

    static AssetMesh* create(Json::Value json, Scenario* scenario);

    void load() override;
    void unload() override;

    // What meshes of that amount hold: their vertices and indices in memory
    // and again in the driver's buffers, and each mesh's objects.
    static std::uint64_t meshBytesHeld(const MeshAmount& amount);

private:
    MeshShares shares;
};
