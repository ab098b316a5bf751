/*
 * Tests Floor in two parts. First come the pure rules: which parts of a floor show relative to the
 * viewed floor, and the pop-in scale curve. Then floors are built over the fixture's main
 * scenario. The first Floor builds four static meshes from the scenario's wall mesh and fixed
 * plate corners, and later floors reuse them, each adding one reference. A floor's children are
 * its interior, its translucent walls, its exterior and a pop-in timeout, whose progress drives
 * the floor's x and z scale. Deleting a floor takes its cells with it, along with the buildings in
 * its interior.
 */
#include "GameAssetsFixture.h"

#include "AssetBuilding.h"
#include "Building.h"
#include "Floor.h"
#include "MY_ResourceManager.h"

#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/Scenario.h"
#include "core/Event.h"
#include "core/Step.h"
#include "core/Timeout.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshInterface.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderBase.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Turns the four flags into words, in the order floor, interior, translucent, exterior, so a
// failing comparison prints which parts differ.
std::string shown(const FloorVisibility& v) {
    std::string text;
    text += v.floor ? "floor " : "";
    text += v.interior ? "interior " : "";
    text += v.translucentWalls ? "translucent " : "";
    text += v.exterior ? "exterior" : "";
    return text;
}

} // namespace

// Floors from nine below to nine above the viewed one are shown. Only the viewed floor shows its
// interior. Floors above it show see-through walls and floors below show outer walls, except the
// ninth below, which is see-through.
TEST(FloorRulesTest, VisibilityOfAFloorAgainstTheViewedOne) {
    struct Case {
        unsigned viewed;
        unsigned index;
        FloorVisibility expected;
    };
    const std::vector<Case> cases = {
        {5, 5, {true, true, false, false}},   // the viewed floor shows its contents only
        {0, 1, {true, false, true, false}},   // above: see-through walls
        {3, 12, {true, false, true, false}},  // nine above is still shown
        {3, 13, {false, false, true, false}}, // ten above is not
        {8, 0, {true, false, false, true}},   // below: outer walls
        {9, 0, {true, false, true, false}},   // the ninth below, the lowest shown, is see-through
        {10, 0, {false, false, false, true}}, // ten below is not shown
        {0, 0, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("viewed " + std::to_string(c.viewed) + ", floor " + std::to_string(c.index));
        // Both sides go through shown, so all four fields are compared as one readable string.
        EXPECT_EQ(shown(Floor::visibility(c.viewed, c.index)), shown(c.expected));
    }
}

// In the first tenth of progress the scale rises along a quarter circle to 1.25. At 0.05 the
// circle is halfway, so 1 - 0.5² = 0.75 and sqrt(0.75) gives 1.2165. The rest of the progress
// falls back along bounce arcs. At 0.55, for example, (0.55 - 0.1) / 0.9 = 0.5 and the bounce
// there is 0.765625, so 1.25 - 0.25 × 0.765625 = 1.0585938.
TEST(FloorRulesTest, PopInGrowsToAQuarterMoreAndBouncesBack) {
    struct Case {
        float progress;
        float scale;
    };
    const std::vector<Case> cases = {
        {0.0f, 1.0f},
        {0.05f, 1.2165064f}, // 1 + 0.25 sqrt(1 - 0.25)
        {0.1f, 1.25f},
        {0.325f, 1.1318359f},  // bounce at 0.25: 7.5625 / 16
        {0.55f, 1.0585938f},   // bounce at 0.5: 0.765625
        {0.82f, 1.0149999f},   // bounce at 0.8
        {0.955f, 1.0038673f},  // bounce at 0.95
        {1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_NEAR(Floor::popScale(c.progress), c.scale, 2e-6f);
    }
    // The arcs meet where they change over.
    for (float t : {0.36363637f, 0.72727275f, 0.90909094f}) {
        // Maps each change-over point t of the bounce into progress past the first tenth. The
        // scales just below and just above that point must agree within 1e-3.
        const float p = 0.1f + 0.9f * t;
        EXPECT_NEAR(Floor::popScale(p - 1e-4f), Floor::popScale(p + 1e-4f), 1e-3f) << t;
    }
}

namespace {

// Floors over the fixture's main scenario; the wall is two quads facing -z and +z.
class FloorTest : public GameAssetsTest {
protected:
    // Every floor test starts with a room definition loaded and the log cleared, so errors() sees
    // only what the test itself causes.
    void SetUp() override {
        GameAssetsTest::SetUp();
        loadBuildings(R"({"id": "room", "type": "building", "meshes": ["triangle"], "textures": ["stone"]})");
        log.clear();
    }

    static Texture* textureOf(const std::string& id) {
        return MY_ResourceManager::scenario->getTexture(id)->texture;
    }

    // A mesh entity is either added directly or wrapped in a Transform where it is the only child.
    // In both cases the entity is returned; otherwise the result is null.
    static MeshEntity* entityIn(NodeChild* node) {
        auto* entity = dynamic_cast<MeshEntity*>(node);
        if (entity == nullptr && node->asTransform != nullptr && node->asTransform->children.size() == 1) {
            entity = dynamic_cast<MeshEntity*>(node->asTransform->children.front());
        }
        return entity;
    }

    // Each triangle's facing and plane, rounded: (normal x, y, z, distance from the origin).
    static std::multiset<std::tuple<int, int, int, int>> faces(const MeshInterface& mesh, float facing) {
        std::multiset<std::tuple<int, int, int, int>> result;
        // The bound i + 2 skips a trailing partial triangle.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            glm::vec3 p[3];
            for (int k = 0; k < 3; ++k) {
                const Vertex& v = mesh.vertices.at(mesh.indices[i + k]);
                p[k] = glm::vec3(v.x, v.y, v.z);
            }
            // facing -1 flips the normal, so a mesh wound the other way compares equal. The
            // distance is multiplied by facing once more, so flipping leaves its sign unchanged.
            // Values are rounded to hundredths so small float differences still match.
            const glm::vec3 n = glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0])) * facing;
            result.insert({std::lround(n.x * 100), std::lround(n.y * 100), std::lround(n.z * 100),
                           std::lround(glm::dot(n, p[0]) * facing * 100)});
        }
        return result;
    }
};

} // namespace

// The outer wall is the scenario's wall scaled by 4 in x and z, with y, u and the indices
// unchanged.
TEST_F(FloorTest, TheFirstFloorBuildsTheSharedMeshes) {
    auto floor = std::make_unique<Floor>(0, shader());
    const MeshInterface& wall = *MY_ResourceManager::scenario->getMesh("wall")->meshes.front();

    ASSERT_NE(Floor::wallMesh, nullptr);
    ASSERT_EQ(Floor::wallMesh->vertices.size(), wall.vertices.size());
    for (std::size_t i = 0; i < wall.vertices.size(); ++i) {
        EXPECT_EQ(Floor::wallMesh->vertices[i].x, wall.vertices[i].x * 4);
        EXPECT_EQ(Floor::wallMesh->vertices[i].y, wall.vertices[i].y);
        EXPECT_EQ(Floor::wallMesh->vertices[i].z, wall.vertices[i].z * 4);
        EXPECT_EQ(Floor::wallMesh->vertices[i].u, wall.vertices[i].u);
    }
    EXPECT_EQ(Floor::wallMesh->indices, wall.indices);
    EXPECT_EQ(Floor::wallMesh->textures, std::vector<Texture*>{textureOf("wallExterior")});

    // The inner walls are the outer ones turned to face inward.
    const MeshInterface& inner = *Floor::wallInteriorMesh;
    ASSERT_EQ(inner.vertices.size(), Floor::wallMesh->vertices.size());
    // The first inner vertex matches the last outer one. The face comparison checks that every
    // inner face lies on an outer face's plane, facing the other way.
    EXPECT_EQ(inner.vertices.front().x, Floor::wallMesh->vertices.back().x);
    EXPECT_EQ(inner.indices, Floor::wallMesh->indices);
    EXPECT_EQ(faces(inner, 1.0f), faces(*Floor::wallMesh, -1.0f));
    EXPECT_EQ(inner.textures, std::vector<Texture*>{textureOf("wallInterior")});

    const MeshInterface& seeThrough = *Floor::wallTranslucentMesh;
    ASSERT_EQ(seeThrough.vertices.size(), inner.vertices.size());
    for (std::size_t i = 0; i < inner.vertices.size(); ++i) {
        EXPECT_EQ(seeThrough.vertices[i].x, inner.vertices[i].x);
        EXPECT_EQ(seeThrough.vertices[i].z, inner.vertices[i].z);
        // Only alpha differs between the two: 0.25 for the see-through walls against 1 for the
        // inner walls.
        EXPECT_EQ(seeThrough.vertices[i].alpha, 0.25f);
        EXPECT_EQ(inner.vertices[i].alpha, 1.0f);
    }
    EXPECT_EQ(seeThrough.indices, inner.indices);
    EXPECT_EQ(seeThrough.textures, inner.textures);

    // The plate lies flat, 4 x 4, its texture repeating four times across.
    const MeshInterface& plate = *Floor::floorPlaneMesh;
    EXPECT_EQ(plate.polygonalDrawMode, static_cast<GLenum>(GL_QUADS));
    // Each corner is x, y, z, u, v: a 4 by 4 quad at height 0, with u and v running from 0 to 4 so
    // the texture repeats.
    const std::vector<std::array<float, 5>> corners = {
        {-2, 0, 2, 0, 0}, {2, 0, 2, 4, 0}, {2, 0, -2, 4, 4}, {-2, 0, -2, 0, 4}};
    ASSERT_EQ(plate.vertices.size(), corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vertex& v = plate.vertices[i];
        EXPECT_EQ((std::array<float, 5>{v.x, v.y, v.z, v.u, v.v}), corners[i]) << i;
    }
    EXPECT_EQ(plate.textures, std::vector<Texture*>{textureOf("empty")});
    EXPECT_TRUE(errors().empty());
}

TEST_F(FloorTest, AFloorHoldsItsPartsCellsAndPopIn) {
    ComponentShaderBase* drawnWith = shader();
    auto floor = std::make_unique<Floor>(3, drawnWith);
    EXPECT_EQ(floor->index, 3);
    const std::vector<NodeChild*> parts = {floor->interior, floor->translucentWalls, floor->exterior,
                                           floor->popTimeout};
    // The floor's children are exactly the three part groups and the timeout, in that order.
    EXPECT_EQ(floor->children, parts);

    ASSERT_EQ(floor->interior->children.size(), 2u);
    EXPECT_NE(dynamic_cast<MeshEntity*>(floor->interior->children[0]), nullptr) << "the plate is not wrapped";
    // Every part holds its shared mesh, whether its entity is wrapped or not, and is drawn with
    // the floor's shader.
    const std::vector<std::pair<NodeChild*, MeshInterface*>> entities = {
        {floor->interior->children[0], Floor::floorPlaneMesh},
        {floor->interior->children[1], Floor::wallInteriorMesh},
        {floor->exterior->children.at(0), Floor::wallMesh},
        {floor->translucentWalls->children.at(0), Floor::wallTranslucentMesh},
    };
    for (const auto& each : entities) {
        MeshEntity* entity = entityIn(each.first);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->mesh, each.second);
        EXPECT_EQ(entity->shader, drawnWith);
        EXPECT_TRUE(entity->loaded);
    }

    std::set<Cell*> cells;
    for (const auto& column : floor->cells) {
        for (Cell* cell : column) {
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->building, nullptr);
            EXPECT_EQ(cell->name, "UNNAMED");
            cells.insert(cell);
        }
    }
    // 36 distinct cells, none of them null, each without a building and named "UNNAMED".
    EXPECT_EQ(cells.size(), 36u);

    EXPECT_TRUE(floor->popTimeout->active);
    // The pop-in starts active at construction and lasts half a second.
    EXPECT_EQ(floor->popTimeout->targetSeconds, 0.5);
    EXPECT_TRUE(errors().empty());
}

// The pop-in follows the timer's progress, delivered one update after it is
// raised, and ends at exactly the floor's own size; a restart replays it.
TEST_F(FloorTest, ThePopInFollowsItsTimer) {
    auto floor = std::make_unique<Floor>(0, shader());
    Step step;
    // Each call advances the floor by one step of the given length and returns its scale.
    auto scaleAfter = [&](double seconds) {
        step.deltaTime = seconds;
        floor->update(&step);
        return floor->scaleVector;
    };
    // 0.05 s raises progress 0.1, but the scale stays 1, because progress is applied on the
    // following update.
    EXPECT_EQ(scaleAfter(0.05), glm::vec3(1.0f));
    // The next update applies progress 0.1: the peak of 1.25 in x and z, while y is never scaled.
    EXPECT_EQ(scaleAfter(0.225), glm::vec3(1.25f, 1.0f, 1.25f));
    // Applies progress 0.55, raised after 0.275 s in total, and gives the worked value 1.0585938.
    const glm::vec3 bouncing = scaleAfter(0.225);
    EXPECT_NEAR(bouncing.x, 1.0585938f, 1e-5f);
    EXPECT_EQ(bouncing.y, 1.0f);
    EXPECT_EQ(bouncing.z, bouncing.x);
    // A zero-length step delivers the final progress 1, which gives exactly 1.
    EXPECT_EQ(scaleAfter(0.0), glm::vec3(1.0f));
    EXPECT_TRUE(floor->popTimeout->complete);

    // The scale of 2 set before the restart is overwritten: after 0.05 s the pop-in sets 1.25
    // outright instead of multiplying.
    floor->scale(2.0f, 2.0f, 2.0f, false);
    floor->popTimeout->restart();
    scaleAfter(0.05);
    EXPECT_EQ(scaleAfter(0.0), glm::vec3(1.25f, 1.0f, 1.25f));
    scaleAfter(0.45);
    EXPECT_EQ(scaleAfter(0.0), glm::vec3(1.0f));

    // An event carrying no progress value is read as progress 0, which gives a scale of 1.
    orva::Event bare("progress");
    floor->popProgress(&bare);
    EXPECT_EQ(floor->scaleVector, glm::vec3(1.0f)) << "no progress reads as 0";
}

TEST_F(FloorTest, UpdatingVisibilityShowsAndHidesTheParts) {
    auto floor = std::make_unique<Floor>(2, shader());
    // Viewed floors 11, 12 and 13 put floor 2 nine, ten and eleven below, across the edge of what
    // is shown.
    for (unsigned viewed : {0u, 2u, 5u, 11u, 12u, 13u}) {
        SCOPED_TRACE(viewed);
        floor->updateVisibility(viewed);
        const FloorVisibility expected = Floor::visibility(viewed, 2);
        EXPECT_EQ(shown({floor->visible, floor->interior->visible, floor->translucentWalls->visible,
                         floor->exterior->visible}),
                  shown(expected));
    }
}

// Later floors reuse what the first one made, even when the "wall" mesh has
// changed since, and the shared meshes outlive every floor.
TEST_F(FloorTest, LaterFloorsShareTheMeshesWhichOutliveThem) {
    auto first = std::make_unique<Floor>(0, shader());
    MeshInterface* const shared[] = {Floor::wallMesh, Floor::wallInteriorMesh, Floor::wallTranslucentMesh,
                                     Floor::floorPlaneMesh};
    const float firstX = Floor::wallMesh->vertices.front().x;
    // The scenario's wall vertices are moved after the first floor exists. The second floor must
    // still use the meshes made from the earlier values.
    for (Vertex& vertex : MY_ResourceManager::scenario->getMesh("wall")->meshes.front()->vertices) {
        vertex.x += 100.0f;
    }
    auto second = std::make_unique<Floor>(1, shader());
    EXPECT_EQ(Floor::wallMesh, shared[0]);
    EXPECT_EQ(Floor::wallInteriorMesh, shared[1]);
    EXPECT_EQ(Floor::wallTranslucentMesh, shared[2]);
    EXPECT_EQ(Floor::floorPlaneMesh, shared[3]);
    EXPECT_EQ(Floor::wallMesh->vertices.front().x, firstX);
    EXPECT_EQ(entityIn(second->exterior->children.at(0))->mesh, shared[0]);
    for (MeshInterface* mesh : shared) {
        EXPECT_EQ(mesh->referenceCount, 3) << "one for the statics, one for each floor";
    }

    // With both floors gone only the statics' references remain, and a new floor picks up the same
    // meshes again.
    first.reset();
    second.reset();
    for (MeshInterface* mesh : shared) {
        EXPECT_EQ(mesh->referenceCount, 1);
    }
    auto third = std::make_unique<Floor>(2, shader());
    EXPECT_EQ(entityIn(third->exterior->children.at(0))->mesh, shared[0]);
    EXPECT_EQ(Floor::wallMesh->vertices.front().x, firstX);
    EXPECT_TRUE(errors().empty());
}

// Deleting a floor deletes its cells and, through its interior, the buildings
// standing in them, each once.
TEST_F(FloorTest, AFloorTakesItsCellsAndBuildingsWithIt) {
    ComponentShaderBase* drawnWith = shader();
    auto* floor = new Floor(0, drawnWith);
    AssetBuilding* room = MY_ResourceManager::getBuilding("room");
    for (int x = 0; x < Floor::size; ++x) {
        auto* building = new Building(room, drawnWith);
        // The interior wraps each building in a Transform, which is moved to its place in the row
        // at z = -3. The cell only points at the building.
        Transform* wrapper = floor->interior->addChild(building);
        wrapper->translate(static_cast<float>(x - 3), 0.0f, -3.0f, false);
        floor->cells[x][0]->building = building;
    }
    // Each building holds one reference to the single variant, on top of the definition's own.
    EXPECT_EQ(room->meshes.front()->referenceCount, 1 + Floor::size);
    delete floor;
    // Only the definition's reference remains, so each building was deleted once.
    EXPECT_EQ(room->meshes.front()->referenceCount, 1);
}

// With the wall asset emptied, the floor logs one error and builds all three wall meshes empty.
// The plate keeps its four corners.
TEST_F(FloorTest, AWallAssetWithoutAMeshGivesFloorsWithoutWalls) {
    AssetMesh* wall = MY_ResourceManager::scenario->getMesh("wall");
    for (TriMesh* mesh : wall->meshes) {
        delete mesh;
    }
    wall->meshes.clear();
    auto floor = std::make_unique<Floor>(0, shader());
    EXPECT_EQ(errors(), Texts{"Mesh \"wall\" holds no mesh; floors are built without walls."});
    EXPECT_TRUE(Floor::wallMesh->vertices.empty());
    EXPECT_TRUE(Floor::wallInteriorMesh->vertices.empty());
    EXPECT_TRUE(Floor::wallTranslucentMesh->vertices.empty());
    EXPECT_EQ(Floor::floorPlaneMesh->vertices.size(), 4u);
}
