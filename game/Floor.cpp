/*
 * Builds one storey of the tower and decides how it shows. The first floor makes the four static
 * meshes from the main scenario's "wall" mesh and its "wallExterior", "wallInterior" and "empty"
 * textures, so MY_ResourceManager::scenario must exist by then. Each later floor only wraps those
 * meshes in entities under its own transforms. A child Timeout drives the pop-in: its progress
 * events feed popScale, and its end restores unit scale.
 */
#include "Floor.h"

#include "Building.h"
#include "MY_ResourceManager.h"

#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/Scenario.h"
#include "core/Event.h"
#include "core/Log.h"
#include "core/Timeout.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"

#include <algorithm>
#include <cmath>

MeshInterface* Floor::wallMesh = nullptr;
MeshInterface* Floor::wallInteriorMesh = nullptr;
MeshInterface* Floor::wallTranslucentMesh = nullptr;
MeshInterface* Floor::floorPlaneMesh = nullptr;

namespace {

constexpr double popSeconds = 0.5;

// The bounce-out curve over t from 0 to 1: three falling arcs, each lower than the last.
float bounceOut(float t) {
    // Each arc meets the next at 1, and the curve eases into exactly 1 at t=1: the last arc gives
    // 7.5625 × 0.0454546² + 0.984375 ≈ 1, while t=0 gives 0.
    if (t < 0.36363637f) {
        return 7.5625f * t * t;
    }
    if (t < 0.72727275f) {
        t -= 0.54545456f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 0.90909094f) {
        t -= 0.8181818f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 0.9545454f;
    return 7.5625f * t * t + 0.984375f;
}

MeshInterface* keptMesh(MeshInterface* mesh) {
    mesh->incrementReferenceCount();
    return mesh;
}

Texture* textureOf(const std::string& id) {
    return MY_ResourceManager::scenario->getTexture(id)->texture;
}

} // namespace

// Each shared mesh is built only while still null, so only the first floor builds them and needs
// the main scenario's assets.
Floor::Floor(int index, Shader* shader) : index(index) {
    if (wallMesh == nullptr) {
        buildWallMeshes();
    }
    if (floorPlaneMesh == nullptr) {
        buildFloorPlane();
    }

    exterior = new Transform();
    translucentWalls = new Transform();
    interior = new Transform();
    addChild(interior, false);
    addChild(translucentWalls, false);
    addChild(exterior, false);

    plate = new MeshEntity(floorPlaneMesh, shader, true);
    interior->addChild(plate, false);
    interior->addChild(new MeshEntity(wallInteriorMesh, shader, true));
    exterior->addChild(new MeshEntity(wallMesh, shader, true));
    translucentWalls->addChild(new MeshEntity(wallTranslucentMesh, shader, true));

    for (auto& column : cells) {
        for (Cell*& cell : column) {
            cell = new Cell();
        }
    }

    // At the end the scale is set to exactly 1, whatever the last progress event gave.
    popTimeout = new Timeout(popSeconds, [this](orva::Event*) { scale(1.0f, 1.0f, 1.0f, false); });
    popTimeout->eventManager->addEventListener("progress", [this](orva::Event* e) { popProgress(e); });
    addChild(popTimeout, false);
    popTimeout->start();
}

Floor::~Floor() {
    for (auto& column : cells) {
        for (Cell*& cell : column) {
            delete cell;
            cell = nullptr;
        }
    }
}

void Floor::buildWallMeshes() {
    wallMesh = keptMesh(new TriMesh(true));
    wallTranslucentMesh = keptMesh(new TriMesh(true));
    wallInteriorMesh = keptMesh(new TriMesh(true));

    AssetMesh* wall = MY_ResourceManager::scenario->getMesh("wall");
    // With an empty wall mesh, the scaling and copies below act on no vertices, and the textures
    // are still pushed.
    if (wall->meshes.empty()) {
        Log::error("Mesh \"wall\" holds no mesh; floors are built without walls.");
    } else {
        wallMesh->insertVertices(wall->meshes.front());
    }
    for (Vertex& vertex : wallMesh->vertices) {
        vertex.x *= 4.0f;
        vertex.z *= 4.0f;
    }

    // The same faces seen from inside: with the vertex list reversed each
    // triangle of a wall built from separate quads winds the other way.
    wallInteriorMesh->insertVertices(wallMesh);
    std::reverse(wallInteriorMesh->vertices.begin(), wallInteriorMesh->vertices.end());
    // Copied after the reversal, so the see-through walls share the interior winding and, below,
    // its texture.
    wallTranslucentMesh->insertVertices(wallInteriorMesh);

    wallMesh->pushTexture(textureOf("wallExterior"));
    wallInteriorMesh->pushTexture(textureOf("wallInterior"));
    wallTranslucentMesh->pushTexture(wallInteriorMesh->textures.front());
    for (Vertex& vertex : wallTranslucentMesh->vertices) {
        vertex.alpha = 0.25f;
    }
}

void Floor::buildFloorPlane() {
    floorPlaneMesh = keptMesh(MeshFactory::getPlaneMesh(2.0f, 2.0f, true));
    floorPlaneMesh->pushTexture(textureOf("empty"));
    // Laid flat, the texture repeating once per cell-sized tile.
    for (Vertex& vertex : floorPlaneMesh->vertices) {
        // The plane's y becomes depth, turning it from the XY plane into the XZ floor.
        vertex.z = vertex.y;
        vertex.y = 0.0f;
        vertex.u *= 4.0f;
        vertex.v *= 4.0f;
    }
    // Flagged as changed because its vertices were edited after MeshFactory made it.
    floorPlaneMesh->dirty = true;
}

void Floor::updateVisibility(unsigned viewedFloor) {
    const FloorVisibility shown = visibility(viewedFloor, static_cast<unsigned>(index));
    setVisible(shown.floor);
    interior->setVisible(shown.interior);
    translucentWalls->setVisible(shown.translucentWalls);
    exterior->setVisible(shown.exterior);
}

void Floor::popProgress(orva::Event* e) {
    const auto progress = e->floatData.find("progress");
    // A missing progress value counts as 0, for which popScale gives 1; only x and z are scaled.
    const float s = popScale(progress != e->floatData.end() ? progress->second : 0.0f);
    scale(s, 1.0f, s, false);
}

void Floor::showDeck(bool shown) {
    plate->setVisible(shown);
    for (auto& column : cells) {
        for (Cell* cell : column) {
            if (cell->building != nullptr && cell->building->flat) {
                cell->building->setVisible(shown);
            }
        }
    }
}

// Viewing 5, floor 5 shows its floor and interior. Viewing 12, floor 3 (nine below) shows only its
// see-through walls, and viewing 11, floor 3 shows its exterior. Viewing 5, floor 9 shows
// see-through walls. Viewing 20, floor 5 is hidden, being 15 apart. The below test guards the
// unsigned subtraction.
FloorVisibility Floor::visibility(unsigned viewedFloor, unsigned index) {
    const bool below = viewedFloor > index;
    const bool lowestShown = below && viewedFloor - index == 9;
    return {
        std::abs(static_cast<float>(viewedFloor) - static_cast<float>(index)) < 10.0f,
        viewedFloor == index,
        viewedFloor < index || lowestShown,
        below && !lowestShown,
    };
}

float Floor::popScale(float p) {
    // Over the first tenth the curve is a quarter circle: p=0 gives 1, p=0.05 about 1.217 and
    // p=0.1 gives 1.25. bounceOut then carries it from 1.25 back to 1 at p=1.
    if (p < 0.1f) {
        const float q = p / 0.1f - 1.0f;
        return 1.0f + 0.25f * std::sqrt(1.0f - q * q);
    }
    return 1.25f - 0.25f * bounceOut((p - 0.1f) / 0.9f);
}
