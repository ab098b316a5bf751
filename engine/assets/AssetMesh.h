#pragma once

#include "assets/Asset.h"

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

    // What the meshes hold; for a file not parsed because it would take its
    // scenario's meshes past their budget, the most it would have made.
    MeshAmount meshAmount() const override;

    void load() override;
    void unload() override;

private:
    MeshAmount unmade;
};
