/*
 * Builds the standard cube and plane as QuadMeshes. Each corner is pushed first as a white vertex,
 * and pushVertex gives it the index of its own position. A second pass then sets the normal and UV
 * of each vertex by index, in the same order the corners were pushed.
 */
#include "rendering/MeshFactory.h"

#include "rendering/MeshInterface.h"

#include <array>

namespace {

struct Corner {
    float x, y, z;
};

// Colour is white with full alpha, so the mesh shows a texture or a shader's colour unchanged.
void appendWhite(QuadMesh* mesh, const Corner& corner) {
    mesh->pushVertex(Vertex(corner.x, corner.y, corner.z, 1.0f, 1.0f, 1.0f, 1.0f));
}

} // namespace

QuadMesh* MeshFactory::getCubeMesh(float halfSize) {
    const float h = halfSize;
    struct Face {
        Corner normal;
        std::array<Corner, 4> corners;
    };
    const Face faces[] = {
        {{0, 1, 0}, {{{-h, h, h}, {-h, h, -h}, {h, h, -h}, {h, h, h}}}},
        {{0, -1, 0}, {{{-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}}}},
        {{0, 0, 1}, {{{-h, h, h}, {h, h, h}, {h, -h, h}, {-h, -h, h}}}},
        {{0, 0, -1}, {{{h, h, -h}, {-h, h, -h}, {-h, -h, -h}, {h, -h, -h}}}},
        {{-1, 0, 0}, {{{-h, h, -h}, {-h, h, h}, {-h, -h, h}, {-h, -h, -h}}}},
        {{1, 0, 0}, {{{h, h, h}, {h, h, -h}, {h, -h, -h}, {h, -h, h}}}},
    };
    // Each face's corners all take the same four UVs in order: the first corner gets (0, 0) and
    // the last gets (1, 0).
    const float faceUVs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

    // A cube is always auto-release, whatever a caller wants.
    QuadMesh* mesh = new QuadMesh(true);
    for (const Face& face : faces) {
        for (const Corner& corner : face.corners) {
            appendWhite(mesh, corner);
        }
    }
    // Pushing and numbering go face by face and corner by corner in the same order, so corner k of
    // face f is vertex 4f + k. For example, the second corner of the third face is vertex 9, and
    // the last vertex is 23.
    unsigned vertex = 0;
    for (const Face& face : faces) {
        for (const auto& uv : faceUVs) {
            mesh->setNormal(vertex, face.normal.x, face.normal.y, face.normal.z);
            mesh->setUV(vertex, uv[0], uv[1]);
            ++vertex;
        }
    }
    return mesh;
}

QuadMesh* MeshFactory::getPlaneMesh(float halfWidth, float halfHeight, bool autoRelease) {
    const Corner corners[] = {
        {-halfWidth, halfHeight, 0}, {halfWidth, halfHeight, 0}, {halfWidth, -halfHeight, 0}, {-halfWidth, -halfHeight, 0}};
    // Corner 0, at the top left (-halfWidth, halfHeight), gets UV (0, 0), so v = 0 runs along the
    // top edge.
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

    QuadMesh* mesh = new QuadMesh(autoRelease);
    for (const Corner& corner : corners) {
        appendWhite(mesh, corner);
    }
    for (unsigned vertex = 0; vertex < 4; ++vertex) {
        mesh->setNormal(vertex, 0, 0, 1);
        mesh->setUV(vertex, uvs[vertex][0], uvs[vertex][1]);
    }
    return mesh;
}
