#include "rendering/Plane.h"

#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"

// No shader yet: the user interface gives it the shared background shader later.
Plane::Plane(float size, float offsetX, float offsetY, float offsetZ)
    : MeshEntity(MeshFactory::getPlaneMesh(size * 0.5f, size * 0.5f, true), nullptr, true) {
    for (Vertex& vertex : mesh->vertices) {
        vertex.x -= offsetX;
        vertex.y -= offsetY;
        vertex.z -= offsetZ;
    }
    mesh->dirty = true;
}

std::string Plane::typeName() {
    return "Plane";
}
