#pragma once

class QuadMesh;

// The two standard meshes; each vertex gets the index of its own position.
class MeshFactory {
public:
    // 24 white vertices, four per face, auto-release.
    static QuadMesh* getCubeMesh(float halfSize);
    // Texture row v = 0 is the top edge of the plane.
    static QuadMesh* getPlaneMesh(float halfWidth, float halfHeight, bool autoRelease);
};
