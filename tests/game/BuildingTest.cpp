/*
 * Tests how building definitions are built against the main scenario, turned into mesh variants,
 * and placed as Building nodes. After the fixture's loadBuildings, the resource manager holds the
 * main scenario first and the buildings scenario second. Every mesh and texture id in a definition
 * is resolved in the main scenario only. Each listed mesh id becomes a variant of its own, and the
 * definition holds one reference to it. Each Building adds one reference to the variant it shows
 * and gives it back when it is deleted. Tests that build the scenarios by hand register the
 * building type themselves and reset the static pointers at the end.
 */
#include "GameAssetsFixture.h"

#include "AssetBuilding.h"
#include "Building.h"
#include "MY_ResourceManager.h"

#include "assets/Asset.h"
#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/Scenario.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "rendering/MeshInterface.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderBase.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

Texture* textureOf(const std::string& id) {
    // Returns the engine texture wrapped by the main scenario's texture asset with this id.
    return MY_ResourceManager::scenario->getTexture(id)->texture;
}

MeshInterface* shapeOf(const std::string& id) {
    // The first mesh of the main scenario's mesh asset with this id; variants are compared against
    // it.
    return MY_ResourceManager::scenario->getMesh(id)->meshes.front();
}

void expectSameGeometry(const MeshInterface& actual, const MeshInterface& expected) {
    // ASSERT returns from the helper on a size mismatch, so the loop below never reads past either
    // list.
    ASSERT_EQ(actual.vertices.size(), expected.vertices.size());
    for (std::size_t i = 0; i < actual.vertices.size(); ++i) {
        EXPECT_EQ(actual.vertices[i].x, expected.vertices[i].x);
        EXPECT_EQ(actual.vertices[i].y, expected.vertices[i].y);
        EXPECT_EQ(actual.vertices[i].z, expected.vertices[i].z);
        EXPECT_EQ(actual.vertices[i].u, expected.vertices[i].u);
        EXPECT_EQ(actual.vertices[i].v, expected.vertices[i].v);
    }
    EXPECT_EQ(actual.indices, expected.indices);
}

// One mesh and one texture, so every Building made from it shows the same variant.
const char* const plainEntry =
    R"({"id": "plain", "type": "building", "meshes": ["triangle"], "textures": ["moss"]})";

// Three mesh ids, two of them the same, and two texture ids. Only the first texture is used, so
// "nowhere" is never looked up.
const char* const roomEntry = R"({"id": "room", "type": "building", "cost": 25, "capacity": 4,
    "meshes": ["triangle", "triangle", "spare"], "textures": ["stone", "nowhere"]})";

} // namespace

using BuildingTest = GameAssetsTest;

// The main scenario must be registered before the buildings one, since building lookups resolve
// against it. getBuilding returns null for an unknown id and logs a warning that names the type.
TEST_F(BuildingTest, TheResourceManagerBuildsBothScenariosInOrderAndLoadsThem) {
    loadBuildings(std::string(roomEntry) + ", " + plainEntry);
    ASSERT_EQ(Asset::typeRegistry.count("building"), 1u);
    ASSERT_NE(MY_ResourceManager::scenario, nullptr);
    ASSERT_NE(MY_ResourceManager::buildings, nullptr);
    EXPECT_EQ(MY_ResourceManager::scenario->src, "assets/scenario.json");
    EXPECT_EQ(MY_ResourceManager::buildings->src, "assets/buildings.json");
    const std::vector<NodeResource*> registered = {MY_ResourceManager::scenario, MY_ResourceManager::buildings};
    // The registry holds exactly the two scenarios, in the order they were built.
    EXPECT_EQ(ResourceManager::resources, registered);
    EXPECT_TRUE(MY_ResourceManager::scenario->loaded);
    EXPECT_TRUE(MY_ResourceManager::buildings->loaded);
    EXPECT_EQ(Scenario::defaultAssets.front()->scenario, MY_ResourceManager::scenario)
        << "the main scenario is the first one built";

    AssetBuilding* room = MY_ResourceManager::getBuilding("room");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->id, "room");
    EXPECT_TRUE(room->loaded);
    EXPECT_EQ(room->scenario, MY_ResourceManager::buildings);
    // Cost 25 shows as "-25 money" and capacity 4 as "+4 max tenants", followed by the separator
    // line and an empty text.
    EXPECT_EQ(room->description, "-25 money\n+4 max tenants\n\n");
    EXPECT_NE(MY_ResourceManager::getBuilding("plain"), nullptr);
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(warnings().empty()) << warnings().front();

    EXPECT_EQ(MY_ResourceManager::getBuilding("tower"), nullptr);
    EXPECT_EQ(warnings(), Texts{"No asset with the id \"tower\" found for type \"building\"."});
}

// Each listed mesh id gives a variant of its own, a copy of the first mesh of
// that id in the main scenario; every variant carries the first texture only.
TEST_F(BuildingTest, EachListedMeshBecomesAVariantCarryingTheFirstTexture) {
    loadBuildings(roomEntry);
    AssetBuilding* room = MY_ResourceManager::getBuilding("room");
    ASSERT_EQ(room->meshes.size(), 3u);
    // Putting the pointers in a set proves the three variants are distinct objects, even though
    // two of them came from the same id.
    EXPECT_EQ(std::set<MeshInterface*>(room->meshes.begin(), room->meshes.end()).size(), 3u);
    for (MeshInterface* variant : room->meshes) {
        EXPECT_NE(variant, shapeOf("triangle"));
        expectSameGeometry(*variant, *shapeOf("triangle"));
        EXPECT_EQ(variant->polygonalDrawMode, static_cast<GLenum>(GL_TRIANGLES));
        EXPECT_TRUE(variant->autoRelease);
        EXPECT_EQ(variant->referenceCount, 1) << "the definition's own";
        EXPECT_EQ(variant->textures, std::vector<Texture*>{textureOf("stone")});
    }
    // The first texture is referenced once for each variant, three times in all.
    EXPECT_EQ(textureOf("stone")->referenceCount, 3);
    // "nowhere" would have warned had it been looked up.
    EXPECT_TRUE(warnings().empty());
    EXPECT_TRUE(errors().empty());
}

// Mesh and texture entries in the buildings file itself are never found by building entries. A
// missing texture falls back to the default texture and gives two warnings. A missing mesh is an
// error that leaves the definition without that variant.
TEST_F(BuildingTest, LookUpsGoToTheMainScenarioOnly) {
    // A mesh and a texture of the buildings file itself are not found.
    loadBuildings(R"({"id": "local-shape", "type": "mesh", "src": "triangle.obj"},
                     {"id": "local-look", "type": "texture", "src": "../engine basics/img_zarnel.jpg"},
                     {"id": "hut", "type": "building", "meshes": ["triangle"], "textures": ["local-look"]},
                     {"id": "bare", "type": "building", "meshes": ["triangle"]},
                     {"id": "lost", "type": "building", "meshes": ["local-shape"], "textures": ["stone"]})");
    // hut's texture id is looked up and not found. bare lists no textures, and its lookup of an
    // empty id warns in the same two ways. Both fall back to the default texture.
    const Texts expectedWarnings = {
        "No asset with the id \"local-look\" found for type \"texture\".", "Texture \"local-look\" not found.",
        "No asset with the id \"\" found for type \"texture\".", "Texture \"\" not found."};
    EXPECT_EQ(warnings(), expectedWarnings);
    // Errors name the file the definition came from and the file that was searched. lost gets two
    // of them: the bad id first, then the no-mesh error.
    const std::string lost = "Asset \"lost\" (building) in \"assets/buildings.json\": ";
    const Texts expectedErrors = {
        lost + "\"meshes\"[0] must be the id of a mesh in \"assets/scenario.json\", not \"local-shape\"; the file is "
               "refused. Fix the id, or add the mesh to \"assets/scenario.json\".",
        lost + "no mesh to show; the file is refused. List at least one mesh id in \"meshes\"."};
    EXPECT_EQ(errors(), expectedErrors);

    const std::vector<Texture*> fallback = {Scenario::defaultTexture->texture};
    EXPECT_EQ(MY_ResourceManager::getBuilding("hut")->meshes.front()->textures, fallback);
    EXPECT_EQ(MY_ResourceManager::getBuilding("bare")->meshes.front()->textures, fallback);
    // Had errors been fatal the game would have ended; it goes on without the variant.
    EXPECT_TRUE(MY_ResourceManager::getBuilding("lost")->meshes.empty());
}

// The same lost entry, with errors fatal. Building the resource manager in a child process must
// exit with code 1. The expected text is a regex, so parentheses, dots and brackets are escaped.
TEST_F(BuildingTest, AMeshOnlyTheBuildingsFileDefinesEndsTheGame) {
    folders.write("assets/buildings.json", R"({"assets": [
        {"id": "local-shape", "type": "mesh", "src": "triangle.obj"},
        {"id": "lost", "type": "building", "meshes": ["local-shape"]}]})");
    Log::throwOnError = true;
    EXPECT_EXIT(resources = std::make_unique<MY_ResourceManager>(), testing::ExitedWithCode(1),
                R"(Asset "lost" \(building\) in "assets/buildings\.json": "meshes"\[0\] must be the id of a mesh in )"
                R"("assets/scenario\.json", not "local-shape")");
}

// Ids that do not name a mesh, and a mesh asset left without meshes, give no
// variant; a definition left with none is an error since it cannot be shown.
TEST_F(BuildingTest, VariantsThatCannotBeMadeAreReportedAndSkipped) {
    // The scenarios are built by hand instead of through loadBuildings, so the spare mesh asset
    // can be emptied after the main scenario exists and before the buildings file is read.
    Asset::registerType("building", AssetBuilding::create);
    MY_ResourceManager::scenario = new Scenario("assets/scenario.json");
    ResourceManager::resources.push_back(MY_ResourceManager::scenario);
    AssetMesh* spare = MY_ResourceManager::scenario->getMesh("spare");
    // The TriMesh objects are deleted and then the list is cleared, which leaves a mesh asset that
    // holds no meshes.
    for (TriMesh* mesh : spare->meshes) {
        delete mesh;
    }
    spare->meshes.clear();

    folders.write("assets/buildings.json", R"({"assets": [
        {"id": "odd", "type": "building", "meshes": ["spare", ["triangle"], null, "triangle"]},
        {"id": "hollow", "type": "building", "meshes": ["spare"]}]})");
    // Drops what building the main scenario logged, so only the buildings' errors are compared.
    log.clear();
    MY_ResourceManager::buildings = new Scenario("assets/buildings.json");
    ResourceManager::resources.push_back(MY_ResourceManager::buildings);

    const std::string odd = "Asset \"odd\" (building) in \"assets/buildings.json\"";
    const std::string hollow = "Asset \"hollow\" (building) in \"assets/buildings.json\"";
    // odd lists four elements: the emptied spare, a list, null and triangle. Only the last one
    // gives a variant, so odd keeps one. hollow lists only spare, so it also gets the no-mesh
    // error. Errors appear in element order.
    const Texts expected = {
        odd + ": mesh \"spare\" holds no mesh; the file is refused. Name a mesh whose file has faces.",
        odd + ": \"meshes\"[1] must be a mesh id, not a list; the file is refused. Fix the element or remove it.",
        odd + ": \"meshes\"[2] must be a mesh id, not null; the file is refused. Fix the element or remove it.",
        hollow + ": mesh \"spare\" holds no mesh; the file is refused. Name a mesh whose file has faces.",
        hollow + ": no mesh to show; the file is refused. List at least one mesh id in \"meshes\".",
    };
    EXPECT_EQ(errors(), expected);
    EXPECT_EQ(MY_ResourceManager::getBuilding("odd")->meshes.size(), 1u);
    EXPECT_TRUE(MY_ResourceManager::getBuilding("hollow")->meshes.empty());

    // Placing one anyway shows an empty mesh after an error rather than failing.
    log.clear();
    // Placing a definition that has no variants logs an error and shows an empty mesh rather than
    // a null one.
    Building* nothing = new Building(MY_ResourceManager::getBuilding("hollow"), shader());
    EXPECT_EQ(errors(), Texts{"Building \"hollow\" has no mesh to show."});
    ASSERT_NE(nothing->mesh, nullptr);
    EXPECT_TRUE(nothing->mesh->vertices.empty());
    delete nothing;

    // The registered scenarios are unloaded and destroyed, and the statics are set to null so
    // nothing later points at them.
    ResourceManager::unload();
    ResourceManager::destruct();
    MY_ResourceManager::scenario = nullptr;
    MY_ResourceManager::buildings = nullptr;
}

// Each Building picks its variant as orva::ranArrCycle modulo the number of variants. Reseeding
// with 7 replays the same sequence, so the twelve draws recorded first predict which variant each
// building shows.
TEST_F(BuildingTest, ABuildingShowsAVariantDrawnByTheEnginesGenerator) {
    loadBuildings(std::string(roomEntry) + ", " + plainEntry);
    AssetBuilding* room = MY_ResourceManager::getBuilding("room");
    AssetBuilding* plain = MY_ResourceManager::getBuilding("plain");
    ComponentShaderBase* drawnWith = shader();

    orva::seedRandom(7);
    std::vector<long> draws;
    for (int i = 0; i < 12; ++i) {
        draws.push_back(orva::ranArrCycle());
    }
    orva::seedRandom(7);
    std::set<MeshInterface*> shown;
    for (long draw : draws) {
        // Each building lives for one loop pass and gives its reference back at the end of that
        // pass.
        Building building(room, drawnWith);
        EXPECT_EQ(building.definition, room);
        EXPECT_EQ(building.mesh, room->meshes[static_cast<std::size_t>(draw) % 3]);
        EXPECT_EQ(building.mesh->referenceCount, 2) << "the definition's and the building's";
        EXPECT_EQ(building.shader, drawnWith);
        EXPECT_TRUE(building.loaded);
        shown.insert(building.mesh);
    }
    EXPECT_EQ(shown.size(), 3u) << "twelve draws should reach every variant";
    for (MeshInterface* variant : room->meshes) {
        EXPECT_EQ(variant->referenceCount, 1) << "each building gave its reference back";
    }

    // With a single variant, every draw gives that variant.
    for (int i = 0; i < 5; ++i) {
        Building single(plain, drawnWith);
        EXPECT_EQ(single.mesh, plain->meshes.front());
    }
    // An empty list of meshes gives null instead of a draw.
    EXPECT_EQ(randomMesh({}), nullptr);
    EXPECT_TRUE(errors().empty());
}

// Shut-down order: the scene with its buildings goes first, then the resource
// manager, which deletes the definitions and with them their variants.
TEST_F(BuildingTest, BuildingsInATreeAndTheDefinitionsAreEachDeletedOnce) {
    loadBuildings(roomEntry);
    AssetBuilding* room = MY_ResourceManager::getBuilding("room");
    ComponentShaderBase* drawnWith = shader();
    // Buildings added under a Transform are deleted with it, and each one releases its variant,
    // leaving only the definition's reference.
    auto* floorPlate = new Transform();
    for (int i = 0; i < 4; ++i) {
        floorPlate->addChild(new Building(room, drawnWith));
    }
    delete floorPlate;
    for (MeshInterface* variant : room->meshes) {
        EXPECT_EQ(variant->referenceCount, 1);
    }
    // Resetting the fixture's resource manager deletes the scenarios, along with the definitions
    // and their variants, and clears the statics and the registry.
    resources.reset();
    EXPECT_EQ(MY_ResourceManager::scenario, nullptr);
    EXPECT_EQ(MY_ResourceManager::buildings, nullptr);
    EXPECT_TRUE(ResourceManager::resources.empty());
    EXPECT_TRUE(errors().empty());
}
