#pragma once

#include "core/Node.h"
#include "core/Transform.h"

#include <array>
#include <cstdint>

class Building;
class MeshEntity;
class MeshInterface;
class Shader;
class Timeout;

namespace orva {
class Event;
}

// One cell of a floor's 6 x 6 grid.
class Cell : public Node {
public:
    // Not owned: buildings belong to their floor's interior.
    Building* building = nullptr;
};

// Which parts of a floor show while another floor is viewed.
struct FloorVisibility {
    bool floor;
    bool interior;
    bool translucentWalls;
    bool exterior;

    bool operator==(const FloorVisibility& other) const {
        return floor == other.floor && interior == other.interior && translucentWalls == other.translucentWalls &&
               exterior == other.exterior;
    }
};

// One storey of the tower: walls, a floor plate, a 6 x 6 grid of cells and a
// short pop-in when it is added or shown again.
class Floor : public Transform {
public:
    static constexpr int size = 6;

    // The storey, 0 the lowest; compared as unsigned.
    std::int32_t index;
    // The floor plate, the opaque inner walls and every building of this floor.
    Transform* interior;
    // In interior, under the buildings.
    MeshEntity* plate;
    Transform* exterior;
    Transform* translucentWalls;
    // A child of the floor.
    Timeout* popTimeout;
    // Indexed [x][z]; owned.
    std::array<std::array<Cell*, size>, size> cells;

    // Made by the first floor and shared by every later one. Each holds a
    // reference of its own, so they stay when the last floor goes.
    static MeshInterface* wallMesh;
    static MeshInterface* wallInteriorMesh;
    static MeshInterface* wallTranslucentMesh;
    static MeshInterface* floorPlaneMesh;

    Floor(int index, Shader* shader);
    ~Floor() override;

    void updateVisibility(unsigned viewedFloor);
    // Shows or hides what lies in the floor's own plane: the plate and the flat
    // buildings (the empty and blocked cells). The scene hides them while the
    // water stands above them: each is drawn with a depth bias of its own, so
    // the depth test alone would let the water take them one by one.
    void showDeck(bool shown);
    // The "progress" listener of popTimeout.
    void popProgress(orva::Event* e);

    // At most ten floors show: the viewed one with its contents, up to nine below
    // in their outer walls (the ninth see-through) and up to nine above see-through.
    static FloorVisibility visibility(unsigned viewedFloor, unsigned index);
    // Horizontal scale of the pop-in at progress p: out to 1.25 over the first
    // tenth, then bouncing back to 1.
    static float popScale(float p);

private:
    static void buildWallMeshes();
    static void buildFloorPlane();
};
