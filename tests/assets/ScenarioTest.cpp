/*
 * Tests Scenario, which reads a JSON file of asset entries, makes each through the Asset registry
 * and files it by type and then id, with typed look-ups that fall back to shared default assets on
 * a miss. The first Scenario built creates the five defaults, which live until
 * Scenario::destructDefaultAssets. ResourceManager runs load, unload and destruct passes over its
 * resources list and the defaults, and Game drives those passes around its scenes. The journal
 * records what the recording assets, resources and scenes do, so tests compare order. The
 * shut-down tests start the engine and ask OpenGL and OpenAL whether the names held by assets
 * still exist after each stage.
 */
#include "assets/Asset.h"
#include "assets/AssetAudio.h"
#include "assets/AssetConversation.h"
#include "assets/AssetFont.h"
#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/AssetTextureSampler.h"
#include "assets/Conversation.h"
#include "assets/ResourceManager.h"
#include "assets/Scenario.h"
#include "audio/NodeOpenAL.h"
#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_Sound.h"
#include "audio/OpenAL_SoundStream.h"
#include "audio/OpenAL_Source.h"
#include "app/Engine.h"
#include "core/Event.h"
#include "core/EventManager.h"
#include "app/Game.h"
#include "core/Transform.h"
#include "rendering/Font.h"
#include "rendering/Glyph.h"
#include "rendering/GlyphTexture.h"
#include "rendering/MeshInterface.h"
#include "rendering/Scene.h"
#include "rendering/Texture.h"
#include "rendering/TextureSampler.h"

#include "AssetFolders.h"
#include "GLContext.h"
#include "LogCapture.h"
#include "ScenarioFolders.h"
#include "XServerTurn.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the recording assets, resources and scenes did, in order.
std::vector<std::string> journal;

// A game asset type that records its loads, unloads and deletion.
class JournalAsset : public Asset {
public:
    // A copy of the entry the asset was made from, read to tell duplicate entries apart.
    Json::Value entry;

    JournalAsset(Json::Value json, Scenario* scenario) : Asset(json, scenario), entry(json) {}
    // Records type and id, so tests see which asset was deleted and in what order.
    ~JournalAsset() override { journal.push_back("delete " + type + "/" + id); }

    static JournalAsset* create(Json::Value json, Scenario* scenario) { return new JournalAsset(json, scenario); }

    // Only a change from unloaded is recorded, and then the base marks it loaded, so a repeated
    // load adds no journal line.
    void load() override {
        if (!loaded) {
            journal.push_back("load " + type + "/" + id);
        }
        NodeLoadable::load();
    }
    // Likewise only a change from loaded is recorded, so a repeated unload adds nothing.
    void unload() override {
        if (loaded) {
            journal.push_back("unload " + type + "/" + id);
        }
        NodeLoadable::unload();
    }
};

class JournalResource : public NodeResource {
public:
    std::string label;

    // autoRelease goes to NodeResource, which ResourceManager::destruct ignores when deleting, as
    // a later test shows.
    JournalResource(std::string label, bool autoRelease) : NodeResource(autoRelease), label(std::move(label)) {}
    ~JournalResource() override { journal.push_back("delete " + label); }

    void load() override {
        if (!loaded) {
            journal.push_back("load " + label);
        }
        NodeLoadable::load();
    }
    void unload() override {
        if (loaded) {
            journal.push_back("unload " + label);
        }
        NodeLoadable::unload();
    }
};

class JournalScene : public Scene {
public:
    explicit JournalScene(Game* game) : Scene(game) {}
    // The journal line comes before Scene::load, so it marks when the scene pass begins.
    void load() override {
        journal.push_back("load scene");
        Scene::load();
    }
    void unload() override {
        journal.push_back("unload scene");
        Scene::unload();
    }
};

// Made without the registry or a scenario; tests put these into Scenario::defaultAssets to watch
// the default passes.
JournalAsset* journalAsset(const std::string& type, const std::string& id) {
    Json::Value entry;
    entry["type"] = type;
    entry["id"] = id;
    return new JournalAsset(entry, nullptr);
}

// One entry of every engine type. The mesh file has two shapes.
const char* const everyTypeScenario = R"({
    // comments are part of the format
    "title": "ignored",
    "assets": [
        {"id": "crate", "type": "texture", "src": "../engine basics/img_zarnel.jpg"},
        {"id": "tile", "type": "textureSampler", "src": "tile.def"},
        {"id": "chime", "type": "audio", "src": "../engine basics/SCENE.ogg"},
        {"id": "caption", "type": "font", "src": "../engine basics/OpenSans-Regular.ttf", "size": "12px"},
        {"id": "greeting", "type": "conversation", "dialogue": [{"speaker": "Ada", "text": ["Hello"]}]},
        {"id": "wedge", "type": "mesh", "src": "wedge.obj"}
    ]
})";

// Read by the "tile" sampler entry; its src is resolved under the textures folder like a
// texture's.
const char* const tileDefinition = R"({"t": "../engine basics/img_zarnel.jpg", "u": 8, "v": 8, "w": 16, "h": 16})";

// Two "o" objects, so the mesh asset ends up with two meshes.
const char* const wedgeObj = R"(# a triangle and a quad
o triangle
v 0 0 0
v 1 0 0
v 0 1 0
f 1 2 3
o quad
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
f 4 5 6 7
)";

// Each src is resolved under a folder for its type, so the sampler and mesh files go in
// assets/textures and assets/meshes.
void writeEveryTypeFixture(const AssetFolders& folders) {
    folders.write("assets/scenario.json", everyTypeScenario);
    folders.write("assets/textures/tile.def", tileDefinition);
    folders.write("assets/meshes/wedge.obj", wedgeObj);
}

} // namespace

// Scenarios with the recording asset types registered.
class ScenarioTest : public ScenarioFolderTest {
protected:
    // Both names map to the same factory; the asset's type comes from its entry, so each is filed
    // under its own name.
    void SetUp() override {
        ScenarioFolderTest::SetUp();
        journal.clear();
        ASSERT_TRUE(Asset::registerType("record", JournalAsset::create));
        ASSERT_TRUE(Asset::registerType("tally", JournalAsset::create));
    }

    // The fixture's scenarios list owns each Scenario, so returned pointers stay valid until that
    // list is cleared.
    Scenario* build(const std::string& path) {
        scenarios.push_back(std::make_unique<Scenario>(path));
        return scenarios.back().get();
    }

    Scenario* build(const std::string& path, const std::string& content) {
        folders.write(path, content);
        return build(path);
    }

    // Walks the type map and then each id map, so names come out in key order.
    static std::vector<std::string> filed(const Scenario& scenario) {
        std::vector<std::string> names;
        for (const auto& byType : scenario.assets) {
            for (const auto& byId : byType.second) {
                names.push_back(byType.first + "/" + byId.first);
            }
        }
        return names;
    }
};

TEST_F(ScenarioTest, EveryEngineTypeIsFiledAndFoundByItsTypedLookUp) {
    writeEveryTypeFixture(folders);
    Scenario* scenario = build("assets/scenario.json");
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(warnings().empty());
    EXPECT_EQ(scenario->src, "assets/scenario.json");
    EXPECT_EQ(scenario->root["title"].asString(), "ignored");
    const std::vector<std::string> expected = {"audio/chime",  "conversation/greeting", "font/caption",
                                               "mesh/wedge",   "texture/crate",         "textureSampler/tile"};
    EXPECT_EQ(filed(*scenario), expected);
    // Every filed asset points back to the scenario that read it.
    for (const auto& byType : scenario->assets) {
        for (const auto& byId : byType.second) {
            EXPECT_EQ(byId.second->scenario, scenario) << byType.first;
        }
    }

    AssetTexture* texture = scenario->getTexture("crate");
    // A miss returns the shared default rather than null, so inequality with the default proves
    // the look-up succeeded.
    ASSERT_NE(texture, Scenario::defaultTexture);
    EXPECT_EQ(texture->id, "crate");
    // The path is the textures folder joined to src as written, without removing "..".
    EXPECT_EQ(texture->texture->src, "assets/textures/../engine basics/img_zarnel.jpg");
    AssetAudio* audio = scenario->getAudio("chime");
    ASSERT_NE(audio, Scenario::defaultAudio);
    EXPECT_EQ(audio->id, "chime");
    AssetFont* font = scenario->getFont("caption");
    ASSERT_NE(font, Scenario::defaultFont);
    EXPECT_EQ(font->font->size, 12.0f);
    AssetMesh* mesh = scenario->getMesh("wedge");
    ASSERT_NE(mesh, Scenario::defaultMesh);
    EXPECT_EQ(mesh->meshes.size(), 2u);

    // Samplers and conversations have no typed getter here, so the base look-up is cast to the
    // class.
    auto* sampler = dynamic_cast<AssetTextureSampler*>(scenario->getAsset("textureSampler", "tile"));
    ASSERT_NE(sampler, nullptr);
    ASSERT_NE(sampler->sampler, nullptr);
    EXPECT_EQ(sampler->sampler->width, 16.0f);
    auto* conversation = dynamic_cast<AssetConversation*>(scenario->getAsset("conversation", "greeting"));
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->conversation->dialogue.size(), 1u);

    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(warnings().empty());
}

TEST_F(ScenarioTest, AScenarioOwnsItsVariablesAndEventManager) {
    Scenario* scenario = build("assets/empty.json", "{}");
    ASSERT_NE(scenario->variables, nullptr);
    EXPECT_EQ(scenario->variables->type, "__VARIABLES__");
    ASSERT_NE(scenario->eventManager, nullptr);
    // No condition implementations are set by a Scenario on its own.
    EXPECT_EQ(scenario->conditionImplementations, nullptr);
    EXPECT_FALSE(scenario->loaded);
    EXPECT_EQ(scenario->referenceCount, 0);
    EXPECT_FALSE(scenario->autoRelease);
    // A release by a holder must not delete what the resource manager owns.
    scenario->incrementReferenceCount();
    scenario->decrementAndDelete();
    // With autoRelease false the count returns to zero and the scenario is not deleted, so the
    // fixture can still delete it.
    EXPECT_EQ(scenario->referenceCount, 0);
}

// Each typed miss logs two warnings: first the general look-up's, saying whether the id or the
// whole type was absent, then the typed getter's. The empty scenario gives the missing-type case.
TEST_F(ScenarioTest, MissesFallBackToTheDefaultsAfterTwoWarnings) {
    writeEveryTypeFixture(folders);
    Scenario* full = build("assets/scenario.json");
    Scenario* empty = build("assets/empty.json", R"({"assets": []})");
    struct Case {
        const char* name;
        Scenario* scenario;
        // A std::function lets every typed getter be called the same way and compared as Asset*.
        std::function<Asset*(Scenario*)> lookUp;
        Asset* fallback;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"texture id",
         full,
         [](Scenario* s) { return s->getTexture("nope"); },
         Scenario::defaultTexture,
         {"No asset with the id \"nope\" found for type \"texture\".", "Texture \"nope\" not found."}},
        {"texture type",
         empty,
         [](Scenario* s) { return s->getTexture("crate"); },
         Scenario::defaultTexture,
         {"No asset of type \"texture\" found.", "Texture \"crate\" not found."}},
        {"audio id",
         full,
         [](Scenario* s) { return s->getAudio("Chime"); },
         Scenario::defaultAudio,
         {"No asset with the id \"Chime\" found for type \"audio\".", "Audio \"Chime\" not found."}},
        {"audio type",
         empty,
         [](Scenario* s) { return s->getAudio("chime"); },
         Scenario::defaultAudio,
         {"No asset of type \"audio\" found.", "Audio \"chime\" not found."}},
        {"font id",
         full,
         [](Scenario* s) { return s->getFont(""); },
         Scenario::defaultFont,
         {"No asset with the id \"\" found for type \"font\".", "Font \"\" not found."}},
        {"font type",
         empty,
         [](Scenario* s) { return s->getFont("caption"); },
         Scenario::defaultFont,
         {"No asset of type \"font\" found.", "Font \"caption\" not found."}},
        {"DEFAULT is not filed in any scenario",
         full,
         [](Scenario* s) { return s->getTexture("DEFAULT"); },
         Scenario::defaultTexture,
         {"No asset with the id \"DEFAULT\" found for type \"texture\".", "Texture \"DEFAULT\" not found."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case so only that look-up's warnings are compared.
        log.clear();
        EXPECT_EQ(c.lookUp(c.scenario), c.fallback);
        EXPECT_EQ(warnings(), c.warnings);
        EXPECT_TRUE(errors().empty());
    }
    log.clear();
    // The untyped look-up has no fallback: it returns null with only its own warning.
    EXPECT_EQ(empty->getAsset("textureSampler", "tile"), nullptr);
    EXPECT_EQ(warnings(), std::vector<std::string>{"No asset of type \"textureSampler\" found."});
}

// For meshes the second message is logged as an error, not a warning.
TEST_F(ScenarioTest, AMeshMissIsAnErrorAndFallsBackToTheDefaultMesh) {
    writeEveryTypeFixture(folders);
    Scenario* scenario = build("assets/scenario.json");
    log.clear();
    EXPECT_EQ(scenario->getMesh("hull"), Scenario::defaultMesh);
    EXPECT_EQ(warnings(), std::vector<std::string>{"No asset with the id \"hull\" found for type \"mesh\"."});
    EXPECT_EQ(errors(), std::vector<std::string>{"Mesh \"hull\" not found."});
}

TEST_F(ScenarioTest, AMeshMissEndsTheGameWhenErrorsAreFatal) {
    Scenario* scenario = build("assets/empty.json", "{}");
    Log::throwOnError = true;
    // In an empty scenario a mesh miss still ends the child process with code 1 once errors are
    // fatal.
    EXPECT_EXIT(scenario->getMesh("hull"), testing::ExitedWithCode(1), "Mesh \"hull\" not found.");
}

// getAsset finds the asset under "texture", but getTexture refuses it because it is not an
// AssetTexture, logging only the typed warning.
TEST_F(ScenarioTest, AnAssetOfAnotherClassUnderTheTypeNameCountsAsMissing) {
    // A game factory that files its own asset under "texture".
    ASSERT_TRUE(Asset::registerType("decoy", [](Json::Value json, Scenario* scenario) -> Asset* {
        JournalAsset* asset = JournalAsset::create(json, scenario);
        asset->type = "texture";
        return asset;
    }));
    Scenario* scenario = build("assets/decoy.json", R"({"assets": [{"id": "crate", "type": "decoy"}]})");
    ASSERT_NE(scenario->getAsset("texture", "crate"), nullptr);
    log.clear();
    EXPECT_EQ(scenario->getTexture("crate"), Scenario::defaultTexture);
    EXPECT_EQ(warnings(), std::vector<std::string>{"Texture \"crate\" not found."});
}

TEST_F(ScenarioTest, TheFirstScenarioMakesTheFiveDefaultsAndLaterOnesNone) {
    // The defaults exist only after a first Scenario is built.
    EXPECT_TRUE(Scenario::defaultAssets.empty());
    Scenario* first = build("assets/first.json", "{}");
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(warnings().empty());

    const std::vector<Asset*> defaults = {Scenario::defaultTexture, Scenario::defaultTextureSampler,
                                          Scenario::defaultAudio, Scenario::defaultFont, Scenario::defaultMesh};
    // The list holds the five defaults in this order, which the deletion and pass order tests
    // depend on.
    EXPECT_EQ(Scenario::defaultAssets, defaults);
    const std::vector<std::string> types = {"texture", "textureSampler", "audio", "font", "mesh"};
    for (size_t i = 0; i < defaults.size(); ++i) {
        SCOPED_TRACE(types[i]);
        ASSERT_NE(defaults[i], nullptr);
        EXPECT_EQ(defaults[i]->id, "DEFAULT");
        EXPECT_EQ(defaults[i]->type, types[i]);
        // Each default points to the scenario that caused it to be made, and none is loaded yet.
        EXPECT_EQ(defaults[i]->scenario, first);
        EXPECT_FALSE(defaults[i]->loaded);
    }
    // Each read the engine's own file, not a fallback.
    EXPECT_EQ(Scenario::defaultTexture->texture->src, "assets/textures/../engine basics/img_zarnel.jpg");
    ASSERT_NE(Scenario::defaultTextureSampler->sampler, nullptr);
    EXPECT_EQ(Scenario::defaultTextureSampler->sampler->texture->src,
              "assets/textures/../engine basics/img_zarnel.jpg");
    EXPECT_NE(Scenario::defaultFont->font->face, nullptr);
    EXPECT_EQ(Scenario::defaultFont->font->unit, Font::PercentOfWindowHeight);
    EXPECT_EQ(Scenario::defaultFont->font->size, 5.0f);
    EXPECT_FALSE(Scenario::defaultFont->font->antiAliased);
    EXPECT_EQ(Scenario::defaultAudio->sound->category, "other");
    EXPECT_EQ(dynamic_cast<OpenAL_SoundStream*>(Scenario::defaultAudio->sound), nullptr);
    EXPECT_FALSE(Scenario::defaultMesh->meshes.empty());
    // The defaults are not filed in the scenario's own assets.
    EXPECT_TRUE(first->assets.empty());

    // A second scenario neither remakes the defaults nor changes which scenario they point to.
    build("assets/second.json", "{}");
    EXPECT_EQ(Scenario::defaultAssets, defaults);
    EXPECT_EQ(Scenario::defaultTexture->scenario, first);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ScenarioTest, DestructDefaultAssetsDeletesTheMeshFirstAndKeepsThePointers) {
    build("assets/first.json", "{}");
    AssetTexture* texture = Scenario::defaultTexture;
    AssetMesh* mesh = Scenario::defaultMesh;
    // Swap journal stand-ins into the list to see the order of the deletions.
    std::vector<Asset*> realDefaults = Scenario::defaultAssets;
    Scenario::defaultAssets.clear();
    for (const char* type : {"texture", "textureSampler", "audio", "font", "mesh"}) {
        Scenario::defaultAssets.push_back(journalAsset(type, "DEFAULT"));
    }
    // A null at index 2 shows that deletion skips empty slots.
    Scenario::defaultAssets.insert(Scenario::defaultAssets.begin() + 2, nullptr);

    // Deletes from the back of the list to the front and empties it, so a second call does
    // nothing.
    Scenario::destructDefaultAssets();
    const std::vector<std::string> expected = {"delete mesh/DEFAULT", "delete font/DEFAULT",
                                               "delete audio/DEFAULT", "delete textureSampler/DEFAULT",
                                               "delete texture/DEFAULT"};
    EXPECT_EQ(journal, expected);
    EXPECT_TRUE(Scenario::defaultAssets.empty());
    Scenario::destructDefaultAssets();
    EXPECT_EQ(journal.size(), expected.size());

    // The real defaults are put back so they are deleted too; the static typed pointers keep their
    // old addresses afterwards.
    Scenario::defaultAssets = realDefaults;
    Scenario::destructDefaultAssets();
    EXPECT_TRUE(Scenario::defaultAssets.empty());
    EXPECT_EQ(Scenario::defaultTexture, texture);
    EXPECT_EQ(Scenario::defaultMesh, mesh);
}

// Assets are taken by type name and then id in string order, so "10" comes before "9"; the second
// load and second unload add nothing.
TEST_F(ScenarioTest, LoadAndUnloadGoByTypeThenIdInKeyOrderOnlyOnAChange) {
    Scenario* scenario = build("assets/journal.json", R"({"assets": [
        {"type": "tally", "id": "b"},
        {"type": "record", "id": "9"},
        {"type": "tally", "id": "a"},
        {"type": "record", "id": "10"}
    ]})");
    ASSERT_TRUE(journal.empty());

    scenario->load();
    scenario->load();
    const std::vector<std::string> loads = {"load record/10", "load record/9", "load tally/a", "load tally/b"};
    EXPECT_EQ(journal, loads);
    EXPECT_TRUE(scenario->loaded);
    // The defaults are the resource manager's to load, not the scenario's.
    EXPECT_FALSE(Scenario::defaultTexture->loaded);

    journal.clear();
    scenario->unload();
    scenario->unload();
    const std::vector<std::string> unloads = {"unload record/10", "unload record/9", "unload tally/a",
                                              "unload tally/b"};
    EXPECT_EQ(journal, unloads);
    EXPECT_FALSE(scenario->loaded);
    for (const auto& byType : scenario->assets) {
        for (const auto& byId : byType.second) {
            EXPECT_FALSE(byId.second->loaded) << byId.first;
        }
    }

    journal.clear();
    // Clearing the fixture's list deletes the scenario, which deletes its assets in the same key
    // order.
    scenarios.clear();
    const std::vector<std::string> deletions = {"delete record/10", "delete record/9", "delete tally/a",
                                                "delete tally/b"};
    EXPECT_EQ(journal, deletions);
}

// A repeated type and id replaces the earlier asset and deletes it while the file is read; the
// same id under another type is a separate asset.
TEST_F(ScenarioTest, ALaterEntryWithTheSameTypeAndIdReplacesAndDeletesTheEarlier) {
    Scenario* scenario = build("assets/twice.json", R"({"assets": [
        {"type": "tally", "id": "a", "note": "first"},
        {"type": "record", "id": "a"},
        {"type": "tally", "id": "a", "note": "second"},
        {"type": "texture", "id": "crate", "src": "../engine basics/img_zarnel.jpg"},
        {"type": "texture", "id": "crate", "src": "../engine basics/cursor.png"}
    ]})");
    EXPECT_EQ(journal, std::vector<std::string>{"delete tally/a"});
    auto* kept = dynamic_cast<JournalAsset*>(scenario->getAsset("tally", "a"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->entry["note"].asString(), "second");
    EXPECT_NE(scenario->getAsset("record", "a"), nullptr);
    // The second texture entry's src is the one kept.
    EXPECT_EQ(scenario->getTexture("crate")->texture->src, "assets/textures/../engine basics/cursor.png");
    EXPECT_EQ(scenario->assets["texture"].size(), 1u);
}

TEST_F(ScenarioTest, ABrokenFileIsReportedAndLeavesAUsableEmptyScenario) {
    struct Case {
        const char* name;
        const char* content; // null: no file at all
    };
    const std::vector<Case> cases = {
        {"unclosed array", R"({"assets": [ {"type": "tally", "id": "a"} )"},
        {"empty file", ""},
        {"missing file", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the file name, spaces included.
        const std::string path = std::string("assets/") + c.name + ".json";
        if (c.content != nullptr) {
            folders.write(path, c.content);
        }
        log.clear();
        Scenario* scenario = build(path);
        const std::vector<std::string> reported = errors();
        ASSERT_EQ(reported.size(), 1u);
        // A file that does not parse is named with the line and column; one
        // that cannot be read is the reader's error alone.
        const std::string expected = c.content != nullptr
                                         ? "JSON file \"" + path + "\" does not parse: line 1, column "
                                         : "File \"" + path + "\" could not be opened for reading (No such file or directory).";
        // rfind at position 0 checks that the error starts with the expected text; the rest
        // depends on the parser or the system.
        EXPECT_EQ(reported.back().rfind(expected, 0), 0u) << reported.back();
        EXPECT_TRUE(scenario->assets.empty());
        EXPECT_TRUE(journal.empty());
        // A broken file leaves a scenario whose look-ups fall back to the defaults and which can
        // still be loaded.
        EXPECT_EQ(scenario->getTexture("crate"), Scenario::defaultTexture);
        scenario->load();
        EXPECT_TRUE(scenario->loaded);
    }
}

TEST_F(ScenarioTest, AParseFailureEndsTheGameWhenErrorsAreFatal) {
    build("assets/first.json", "{}");
    folders.write("assets/broken.json", R"({"assets": [)");
    Log::throwOnError = true;
    // The temporary Scenario is built in the child process, where the parse error ends the
    // process.
    EXPECT_EXIT(Scenario("assets/broken.json"), testing::ExitedWithCode(1),
                "JSON file \"assets/broken.json\" does not parse: line 1, column 13: ");
}

// An empty, missing or null "assets" list is no error. A wrong root or list gives one error and
// nothing filed; each bad entry gives its own error while good entries are still filed.
TEST_F(ScenarioTest, ContentOfTheWrongShapeIsReportedNeverThrown) {
    struct Case {
        const char* name;
        const char* content;
        std::vector<std::string> filed;
        std::vector<std::string> errors;
    };
    const std::string refused = "; the file is refused. ";
    const std::string removeIt = "Fix the entry or remove it.";
    // The offered types include "record" and "tally" from SetUp, in sorted order.
    const std::string giveAType = "Give it one of the types \"audio\", \"conversation\", \"font\", \"mesh\", "
                                  "\"record\", \"tally\", \"texture\", \"textureSampler\", or remove the entry.";
    // Builds the message for a root that is not an object, naming the file and what was found.
    const auto rootRefused = [&](const std::string& name, const std::string& found) {
        return "Scenario \"assets/" + name + ".json\": the root must be an object with an \"assets\" list, not " +
               found + refused + "Fix the file.";
    };
    const std::vector<Case> cases = {
        {"empty", "{}", {}, {}},
        {"no-assets", R"({"title": "x", "levels": [1, 2]})", {}, {}},
        {"null-assets", R"({"assets": null})", {}, {}},
        {"array-root", R"([{"type": "tally", "id": "a"}])", {}, {rootRefused("array-root", "a list")}},
        {"string-root", R"("assets")", {}, {rootRefused("string-root", R"("assets")")}},
        {"null-root", "null", {}, {rootRefused("null-root", "null")}},
        {"object-assets",
         R"({"assets": {"a": {"type": "tally", "id": "a"}}})",
         {},
         {R"(Scenario "assets/object-assets.json": "assets" must be a list of asset entries, not an object)" +
          refused + "Fix the value."}},
        {"string-assets",
         R"({"assets": "tally"})",
         {},
         {R"(Scenario "assets/string-assets.json": "assets" must be a list of asset entries, not "tally")" +
          refused + "Fix the value."}},
        {"odd-entries",
         R"({"assets": [1, {"type": "tally", "id": "a"}, null, ["tally"], "b", {"type": "tally", "id": "b"}]})",
         {"tally/a", "tally/b"},
         {R"(Scenario "assets/odd-entries.json": "assets"[0] must be an object, not 1)" + refused + removeIt,
          R"(Scenario "assets/odd-entries.json": "assets"[2] must be an object, not null)" + refused + removeIt,
          R"(Scenario "assets/odd-entries.json": "assets"[3] must be an object, not a list)" + refused + removeIt,
          R"(Scenario "assets/odd-entries.json": "assets"[4] must be an object, not "b")" + refused + removeIt}},
        // Named by the file, the place in the list and the id when there is one.
        {"unregistered",
         R"({"assets": [{"type": "Tally", "id": "a"}, {"id": "b"}, {"type": "tally", "id": "c"}, {"src": "x"},
                        {"type": "sprite"}]})",
         {"tally/c"},
         {R"(Scenario "assets/unregistered.json": "assets"[0] (id "a") has the type "Tally", which is not )"
          "registered" + refused + giveAType,
          R"(Scenario "assets/unregistered.json": "assets"[1] (id "b") has no "type")" + refused + giveAType,
          R"(Scenario "assets/unregistered.json": "assets"[3] has no "type")" + refused + giveAType,
          R"(Scenario "assets/unregistered.json": "assets"[4] has the type "sprite", which is not registered)" +
              refused + giveAType}},
        {"wrong-kind-keys",
         R"({"assets": [{"type": "tally", "id": {"x": 1}}]})",
         {"tally/NO_ID"},
         {R"(Asset entry in "assets/wrong-kind-keys.json": "id" must be a string, not an object)" + refused +
          R"(Fix the value, or remove the key for the default "NO_ID".)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Scenario* scenario = build(std::string("assets/") + c.name + ".json", c.content);
        EXPECT_EQ(filed(*scenario), c.filed);
        EXPECT_EQ(errors(), c.errors);
        // A scenario built from a faulty file must still survive a load and unload.
        scenario->load();
        scenario->unload();
    }
}

TEST_F(ScenarioTest, ResourceManagerLoadsAndUnloadsEveryScenarioAndTheDefaults) {
    writeEveryTypeFixture(folders);
    auto* primary = new Scenario("assets/scenario.json");
    folders.write("assets/journal.json", R"({"assets": [{"type": "tally", "id": "a"}]})");
    auto* second = new Scenario("assets/journal.json");
    ResourceManager::resources = {primary, second};

    // Gathers both scenarios, their filed assets and the defaults, so each pass can be checked on
    // all of them.
    auto everything = [&] {
        std::vector<NodeLoadable*> all = {primary, second};
        for (Scenario* s : {primary, second}) {
            for (const auto& byType : s->assets) {
                for (const auto& byId : byType.second) {
                    all.push_back(byId.second);
                }
            }
        }
        all.insert(all.end(), Scenario::defaultAssets.begin(), Scenario::defaultAssets.end());
        return all;
    };
    // Two scenarios, six engine assets, one tally asset and five defaults.
    ASSERT_EQ(everything().size(), 2u + 6u + 1u + 5u);
    // A second pass shows that resources and defaults reload after an unload.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ResourceManager::load();
        for (NodeLoadable* each : everything()) {
            EXPECT_TRUE(each->loaded);
        }
        // While loaded, the textures have live GL names.
        EXPECT_NE(glIsTexture(Scenario::defaultTexture->texture->textureId), GL_FALSE);
        EXPECT_NE(glIsTexture(primary->getTexture("crate")->texture->textureId), GL_FALSE);
        ResourceManager::unload();
        for (NodeLoadable* each : everything()) {
            EXPECT_FALSE(each->loaded);
        }
    }
    // The passes leave the resources list unchanged.
    EXPECT_EQ(ResourceManager::resources.size(), 2u);

    journal.clear();
    // destruct deletes the scenarios and with them their assets, and empties the list, but leaves
    // the five defaults.
    ResourceManager::destruct();
    EXPECT_TRUE(ResourceManager::resources.empty());
    EXPECT_EQ(journal, std::vector<std::string>{"delete tally/a"});
    EXPECT_EQ(Scenario::defaultAssets.size(), 5u);
    EXPECT_TRUE(errors().empty());
}

// Uses no fixture: with no resources and no defaults every pass is a silent no-op.
TEST(ResourceManagerTest, WithNothingRegisteredAndNoDefaultsThePassesDoNothing) {
    LogCapture log;
    ResourceManager::load();
    ResourceManager::unload();
    ResourceManager::destruct();
    EXPECT_TRUE(ResourceManager::resources.empty());
    EXPECT_TRUE(Scenario::defaultAssets.empty());
    EXPECT_TRUE(log.entries().empty());
}

// Load takes resources in list order and then the defaults; unload takes the defaults first, then
// the resources, each in list order; destruct deletes resources from the back and keeps the
// defaults.
TEST(ResourceManagerTest, PassesTakeResourcesAndDefaultsInTheirOrders) {
    journal.clear();
    ResourceManager::resources = {new JournalResource("first", false), new JournalResource("second", false)};
    for (const char* type : {"texture", "textureSampler", "audio", "font", "mesh"}) {
        Scenario::defaultAssets.push_back(journalAsset(type, "DEFAULT"));
    }

    ResourceManager::load();
    ResourceManager::load();
    const std::vector<std::string> loads = {"load first",
                                            "load second",
                                            "load texture/DEFAULT",
                                            "load textureSampler/DEFAULT",
                                            "load audio/DEFAULT",
                                            "load font/DEFAULT",
                                            "load mesh/DEFAULT"};
    EXPECT_EQ(journal, loads);

    journal.clear();
    ResourceManager::unload();
    ResourceManager::unload();
    const std::vector<std::string> unloads = {"unload texture/DEFAULT",
                                              "unload textureSampler/DEFAULT",
                                              "unload audio/DEFAULT",
                                              "unload font/DEFAULT",
                                              "unload mesh/DEFAULT",
                                              "unload first",
                                              "unload second"};
    EXPECT_EQ(journal, unloads);

    journal.clear();
    ResourceManager::destruct();
    EXPECT_EQ(journal, (std::vector<std::string>{"delete second", "delete first"}));
    EXPECT_TRUE(ResourceManager::resources.empty());
    EXPECT_EQ(Scenario::defaultAssets.size(), 5u);
    // Deletes the journal defaults so later tests start without defaults.
    Scenario::destructDefaultAssets();
}

// A reference count and autoRelease do not stop destruct from deleting a resource; nulls are
// skipped and deletion runs from the back.
TEST(ResourceManagerTest, DestructDeletesCountedResourcesOutrightAndSkipsNulls) {
    journal.clear();
    auto* counted = new JournalResource("counted", true);
    counted->incrementReferenceCount();
    counted->incrementReferenceCount();
    ResourceManager::resources = {new JournalResource("kept", false), nullptr, counted, nullptr};

    ResourceManager::destruct();
    EXPECT_EQ(journal, (std::vector<std::string>{"delete counted", "delete kept"}));
    EXPECT_TRUE(ResourceManager::resources.empty());
    ResourceManager::destruct();
    EXPECT_EQ(journal.size(), 2u);
}

class GameResourcesTest : public GLContextTest {};

// Game::load loads the current scene before the resource manager's pass, and unload runs the
// reverse order.
TEST_F(GameResourcesTest, GameLoadTakesResourcesAfterScenesAndUnloadBefore) {
    journal.clear();
    auto* game = new Game("only", nullptr, true);
    auto* scene = new JournalScene(game);
    game->scenes["only"] = scene;
    game->currentScene = scene;
    ResourceManager::resources = {new JournalResource("scenario", false)};
    Scenario::defaultAssets = {journalAsset("texture", "DEFAULT")};

    game->load();
    EXPECT_EQ(journal, (std::vector<std::string>{"load scene", "load scenario", "load texture/DEFAULT"}));
    journal.clear();
    game->unload();
    EXPECT_EQ(journal, (std::vector<std::string>{"unload texture/DEFAULT", "unload scenario", "unload scene"}));

    // Deleting the game leaves the resources and defaults, which are released separately here.
    delete game;
    ResourceManager::destruct();
    Scenario::destructDefaultAssets();
    Transform::releaseIndicator();
}

namespace {

// GL and AL names held by assets, to ask the libraries whether they still exist.
struct HeldNames {
    std::vector<GLuint> textures;
    std::vector<GLuint> buffers;
    std::vector<GLuint> vertexArrays;
    std::vector<ALuint> sources;
    std::vector<ALuint> soundBuffers;

    // Picks the names by the asset's class; conversations and other classes hold none and add
    // nothing.
    void note(Asset* asset) {
        if (auto* t = dynamic_cast<AssetTexture*>(asset)) {
            textures.push_back(t->texture->textureId);
        } else if (auto* s = dynamic_cast<AssetTextureSampler*>(asset)) {
            textures.push_back(s->sampler->texture->textureId);
        } else if (auto* m = dynamic_cast<AssetMesh*>(asset)) {
            // Each mesh adds three names: its vertex buffer, index buffer and vertex array.
            for (TriMesh* mesh : m->meshes) {
                buffers.push_back(mesh->vboId);
                buffers.push_back(mesh->iboId);
                vertexArrays.push_back(mesh->vaoId);
            }
        } else if (auto* a = dynamic_cast<AssetAudio*>(asset)) {
            // Each sound adds its source and that source's buffer; a stream adds its chunk buffers
            // too.
            sources.push_back(a->sound->source->sourceId);
            soundBuffers.push_back(a->sound->source->buffer->bufferId);
            if (auto* stream = dynamic_cast<OpenAL_SoundStream*>(a->sound)) {
                soundBuffers.insert(soundBuffers.end(), stream->bufferIds.begin(), stream->bufferIds.end());
            }
        } else if (auto* f = dynamic_cast<AssetFont*>(asset)) {
            // Glyphs are made on demand; one is enough to give the font GL names.
            textures.push_back(f->font->getGlyphForChar(L'A')->texture->textureId);
        }
    }

    size_t total() const {
        return textures.size() + buffers.size() + vertexArrays.size() + sources.size() + soundBuffers.size();
    }

    size_t alive() const {
        size_t count = 0;
        for (GLuint name : textures) {
            // Each comparison adds 1 when the library still knows the name, 0 otherwise.
            count += glIsTexture(name) != GL_FALSE;
        }
        for (GLuint name : buffers) {
            count += glIsBuffer(name) != GL_FALSE;
        }
        for (GLuint name : vertexArrays) {
            count += glIsVertexArray(name) != GL_FALSE;
        }
        for (ALuint name : sources) {
            count += alIsSource(name) != AL_FALSE;
        }
        for (ALuint name : soundBuffers) {
            count += alIsBuffer(name) != AL_FALSE;
        }
        return count;
    }
};

// Takes the place of the transform indicator's mesh, which the engine's
// shut-down releases right after the default assets and before the window
// (and with it the GL context) and the audio device go.
class ShutDownProbe : public TriMesh {
public:
    // Called from the destructor, at the moment the engine releases the indicator mesh.
    std::function<void()> atRelease;

    // NodeResource is initialised here as well as TriMesh, which the language requires of the most
    // derived class when NodeResource is a virtual base.
    explicit ShutDownProbe(std::function<void()> atRelease)
        : NodeResource(true), TriMesh(true), atRelease(std::move(atRelease)) {}
    ~ShutDownProbe() override { atRelease(); }
};

// The fixture's assets plus a streamed "theme" audio entry, so both sound kinds are covered.
const char* const shutDownScenario = R"({"assets": [
    {"id": "crate", "type": "texture", "src": "../engine basics/img_zarnel.jpg"},
    {"id": "tile", "type": "textureSampler", "src": "tile.def"},
    {"id": "chime", "type": "audio", "src": "../engine basics/SCENE.ogg"},
    {"id": "theme", "type": "audio", "src": "../engine basics/SCENE.ogg", "stream": true, "category": "music"},
    {"id": "caption", "type": "font", "src": "../engine basics/OpenSans-Regular.ttf", "size": "12px"},
    {"id": "greeting", "type": "conversation", "dialogue": [{"speaker": "Ada", "text": ["Hello"]}]},
    {"id": "wedge", "type": "mesh", "src": "wedge.obj"}
]})";

// Starts the engine, runs one scenario through the resource manager and shuts
// everything down, checking that every GL and AL name is gone at each end.
void runScenarioThroughTheEngine(bool unloadFirst) {
    XServerTurn turn;
    AssetFolders folders;
    LogCapture log;
    folders.write("data/config.json", R"({"resolution": {"x": 320, "y": 240}})");
    writeEveryTypeFixture(folders);
    folders.write("assets/shutdown.json", shutDownScenario);
    orva::initialize();

    auto* scenario = new Scenario("assets/shutdown.json");
    ResourceManager::resources.push_back(scenario);
    // The GL and AL names exist only after loading, so they are noted after this pass.
    ResourceManager::load();

    HeldNames own;
    for (const auto& byType : scenario->assets) {
        for (const auto& byId : byType.second) {
            own.note(byId.second);
        }
    }
    HeldNames defaults;
    for (Asset* asset : Scenario::defaultAssets) {
        defaults.note(asset);
    }
    // Textures: crate, tile, a glyph; two meshes of three names; two sources, the
    // simple sound's buffer, the stream's file buffer and its four chunk buffers.
    EXPECT_EQ(own.total(), 3u + 6u + 2u + 6u);
    // Every noted name, the scenario's and the defaults', is alive while loaded.
    EXPECT_EQ(own.alive(), own.total());
    EXPECT_EQ(defaults.alive(), defaults.total());

    if (unloadFirst) {
        ResourceManager::unload();
    }
    // destruct deletes the scenario, so its own names are gone whether or not it was unloaded
    // first.
    ResourceManager::destruct();
    EXPECT_EQ(own.alive(), 0u);
    // After an unload the defaults keep only their AL names; without one, all of their names are
    // still alive, since destruct leaves the defaults.
    EXPECT_EQ(defaults.alive(), unloadFirst ? defaults.sources.size() + defaults.soundBuffers.size()
                                            : defaults.total());

    // The probe can only be placed if no indicator mesh exists yet.
    ASSERT_EQ(Transform::indicatorMesh, nullptr);
    size_t defaultsAliveAtRelease = defaults.total();
    bool glContextCurrent = false;
    // At release the probe records whether the engine's window context is still current and how
    // many default names remain.
    Transform::indicatorMesh = new ShutDownProbe([&] {
        glContextCurrent = glfwGetCurrentContext() == orva::window && orva::window != nullptr;
        defaultsAliveAtRelease = defaults.alive();
    });
    orva::destruct();

    // So the defaults were deleted with all their names while the GL context still existed.
    EXPECT_TRUE(glContextCurrent);
    EXPECT_EQ(defaultsAliveAtRelease, 0u);
    EXPECT_TRUE(Scenario::defaultAssets.empty());
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
    EXPECT_TRUE(log.texts(Log::Level::Warning).empty());
}

} // namespace

TEST(ScenarioShutDownTest, LoadUnloadDestructAndEngineShutDownLeaveNoGlOrAlObject) {
    // Unloads before destruct, so assets release their names on unload.
    runScenarioThroughTheEngine(true);
}

TEST(ScenarioShutDownTest, DeletingLoadedAssetsLeavesNoGlOrAlObject) {
    // Destructs while loaded, so deleting the assets must release the names itself.
    runScenarioThroughTheEngine(false);
}
