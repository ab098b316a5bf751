/*
 * Tests the asset type registry, which maps type names to factories that Asset::create calls to
 * turn a JSON entry into an asset. The helpers provide a probe asset type whose factory tags each
 * asset with a number, list the registered names in iteration order, and check whether a stored
 * factory is exactly a given plain function. The tests expect every test to start with only the
 * six engine types registered, because several of them register the same names again. Failed
 * look-ups and bad keys are checked through the exact error texts captured by LogCapture.
 */
#include "assets/Asset.h"
#include "assets/AssetAudio.h"
#include "assets/AssetConversation.h"
#include "assets/AssetFont.h"
#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/AssetTextureSampler.h"

#include "JsonText.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A game's own asset type: keeps the entry it was made from.
class RegistryProbeAsset : public Asset {
public:
    // A copy of the whole entry the factory received, compared in full by the later game-type
    // test.
    Json::Value entry;
    // Tells which of two factories built the asset, so a test can see which registration won.
    int maker;

    // The base Asset constructor receives the same json and scenario, so id, type and scenario are
    // read there, not here.
    RegistryProbeAsset(Json::Value json, Scenario* scenario, int maker)
        : Asset(json, scenario), entry(json), maker(maker) {}
    ~RegistryProbeAsset() override = default;
};

// A capturing lambda is stored as a std::function that holds no plain function pointer, so
// holdsFactory would return false for it.
Asset::Factory probeFactory(int maker) {
    return [maker](Json::Value json, Scenario* scenario) { return new RegistryProbeAsset(json, scenario, maker); };
}

// The expected list below is alphabetical while the engine registers "texture" first, so this
// relies on the registry iterating in sorted key order.
std::vector<std::string> registeredNames() {
    std::vector<std::string> names;
    for (const auto& entry : Asset::typeRegistry) {
        names.push_back(entry.first);
    }
    return names;
}

// target<Stored>() is null unless the std::function holds a pointer of exactly this type; only
// then are the pointers compared. at() throws for an unregistered name, which fails the test.
template <typename T>
bool holdsFactory(const std::string& typeName, T* (*factory)(Json::Value, Scenario*)) {
    using Stored = T* (*)(Json::Value, Scenario*);
    const Stored* stored = Asset::typeRegistry.at(typeName).target<Stored>();
    return stored != nullptr && *stored == factory;
}

} // namespace

TEST(AssetRegistryTest, StaticInitialisationRegistersExactlyTheSixEngineTypes) {
    const std::vector<std::string> expected = {"audio", "conversation", "font", "mesh", "texture", "textureSampler"};
    EXPECT_EQ(registeredNames(), expected);
    EXPECT_TRUE(holdsFactory("texture", AssetTexture::create));
    EXPECT_TRUE(holdsFactory("textureSampler", AssetTextureSampler::create));
    EXPECT_TRUE(holdsFactory("audio", AssetAudio::create));
    EXPECT_TRUE(holdsFactory("font", AssetFont::create));
    EXPECT_TRUE(holdsFactory("conversation", AssetConversation::create));
    EXPECT_TRUE(holdsFactory("mesh", AssetMesh::create));
}

// "texture" is the first name registerBuiltInTypes tries, and it stops at the first refusal, so
// only one error is logged and the original factory and the count of six stay.
TEST(AssetRegistryTest, RegisteringTheEngineTypesAgainStopsAtTheFirstWithOneError) {
    LogCapture log;
    EXPECT_FALSE(Asset::registerBuiltInTypes());

    const std::vector<std::string> errors = {"Asset type registration failed; type \"texture\" already registered."};
    EXPECT_EQ(log.texts(Log::Level::Error), errors);
    EXPECT_EQ(Asset::typeRegistry.size(), 6u);
    EXPECT_TRUE(holdsFactory("texture", AssetTexture::create));
}

TEST(AssetRegistryTest, ASecondRegistrationOfANameKeepsTheFirstFactory) {
    LogCapture log;
    EXPECT_TRUE(Asset::registerType("probe", probeFactory(1)));
    // A first registration of a new name logs nothing at all, not even below error level.
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(Asset::registerType("probe", probeFactory(2)));

    const std::vector<std::string> errors = {"Asset type registration failed; type \"probe\" already registered."};
    EXPECT_EQ(log.texts(Log::Level::Error), errors);
    // create looks "probe" up and calls the stored factory; maker 1 proves the refused second
    // factory was never stored.
    std::unique_ptr<Asset> made(Asset::create(parseJson(R"({"type": "probe", "id": "p"})"), nullptr));
    auto* probe = dynamic_cast<RegistryProbeAsset*>(made.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->maker, 1);
}

// With Log::throwOnError set, the error ends the process with code 1; EXPECT_EXIT runs the call in
// a child process and matches the message against its stderr as a regular expression.
TEST(AssetRegistryTest, ADuplicateRegistrationIsFatalWhenErrorsAre) {
    Asset::registerType("probe", probeFactory(1));
    Log::throwOnError = true;
    EXPECT_EXIT(Asset::registerType("probe", probeFactory(2)), testing::ExitedWithCode(1),
                "Asset type registration failed; type \"probe\" already registered.");
}

TEST(AssetRegistryTest, UnregisteredTypesGiveNullAndAnError) {
    // A null factory is accepted as a registration, but create then treats the name as not
    // registered and leaves it out of the list of types it offers.
    ASSERT_TRUE(Asset::registerType("hollow", nullptr));
    struct Case {
        const char* entry;
        const char* reportedType;
    };
    const std::vector<Case> cases = {
        {R"({"type": "Texture", "id": "a"})", "Texture"},       // case matters
        {R"({"type": "texture ", "id": "a"})", "texture "},     // so does white space
        {R"({"id": "a", "src": "crate.png"})", "NO_TYPE"},       // no "type" at all
        {R"({"type": null, "id": "a"})", "NO_TYPE"},             // null reads as absent
        {R"({"type": "building", "id": "a"})", "building"},     // the game's, not registered yet
        {R"(["texture"])", "NO_TYPE"},                           // not an entry object
        {R"({"type": "hollow", "id": "a"})", "hollow"},         // a factory that makes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        LogCapture log;
        // Every case gives null and exactly one error, however the type is wrong or missing.
        EXPECT_EQ(Asset::create(parseJson(c.entry), nullptr), nullptr);
        const std::string type = c.reportedType;
        const std::string problem =
            type == "NO_TYPE" ? " has no \"type\"" : " has the type \"" + type + "\", which is not registered";
        // An entry that is not an object has no id to name, so its message drops the id clause.
        const std::string named = c.entry[0] == '[' ? "Asset entry" : "Asset entry (id \"a\")";
        // "hollow" makes nothing, so it is no type to give.
        const std::vector<std::string> errors = {
            named + problem + "; the file is refused. Give it one of the types \"audio\", \"conversation\", \"font\", "
                              "\"mesh\", \"texture\", \"textureSampler\", or remove the entry."};
        EXPECT_EQ(log.texts(Log::Level::Error), errors);
    }
}

TEST(AssetRegistryTest, AnUnregisteredTypeIsFatalWhenErrorsAre) {
    Log::throwOnError = true;
    // With no "id" in the entry, the message names the entry without an id clause.
    EXPECT_EXIT(Asset::create(parseJson(R"({"type": "Texture"})"), nullptr), testing::ExitedWithCode(1),
                "Asset entry has the type \"Texture\", which is not registered; the file is refused.");
}

TEST(AssetRegistryTest, AGameTypeRegisteredLaterIsMadeByItsFactoryFromTheWholeEntry) {
    LogCapture log;
    const Json::Value entry = parseJson(R"({"type": "building", "id": "hut", "cost": 12})");
    // Before its registration the game type fails like any unknown name; the error is cleared so
    // the final check sees only what comes after.
    EXPECT_EQ(Asset::create(entry, nullptr), nullptr);
    log.clear();

    ASSERT_TRUE(Asset::registerType("building", probeFactory(7)));
    std::unique_ptr<Asset> made(Asset::create(entry, nullptr));
    auto* probe = dynamic_cast<RegistryProbeAsset*>(made.get());
    ASSERT_NE(probe, nullptr);
    // id, type and scenario come from the base constructor; loaded stays false because create does
    // not load.
    EXPECT_EQ(probe->id, "hut");
    EXPECT_EQ(probe->type, "building");
    EXPECT_EQ(probe->scenario, nullptr);
    EXPECT_EQ(probe->entry, entry);
    EXPECT_FALSE(probe->loaded);
    EXPECT_TRUE(log.entries().empty());
    // Seven names: the six engine types plus "building".
    EXPECT_EQ(Asset::typeRegistry.size(), 7u);
}

// Missing and null ids take the default "NO_ID"; numbers and booleans are converted to text; lists
// and objects log one error yet the asset is still made, with the default id.
TEST(AssetRegistryTest, IdAndTypeAreReadAsStringsWithTheirDefaults) {
    ASSERT_TRUE(Asset::registerType("probe", probeFactory(1)));
    struct Case {
        const char* entry;
        const char* id;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {R"({"type": "probe"})", "NO_ID", {}},
        {R"({"type": "probe", "id": null})", "NO_ID", {}},
        {R"({"type": "probe", "id": "a b"})", "a b", {}},
        {R"({"type": "probe", "id": 7})", "7", {}}, // converted as JsonCpp converts
        {R"({"type": "probe", "id": true})", "true", {}},
        {R"({"type": "probe", "id": ["x"]})",
         "NO_ID",
         {"Asset entry: \"id\" must be a string, not a list; the file is refused. Fix the value, or remove the key "
          "for the default \"NO_ID\"."}},
        {R"({"type": "probe", "id": {"x": 1}})",
         "NO_ID",
         {"Asset entry: \"id\" must be a string, not an object; the file is refused. Fix the value, or remove the "
          "key for the default \"NO_ID\"."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        LogCapture log;
        std::unique_ptr<Asset> made(Asset::create(parseJson(c.entry), nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->id, c.id);
        EXPECT_EQ(made->type, "probe");
        EXPECT_EQ(log.texts(Log::Level::Error), c.errors);
    }
}

// One fault, one message: the look-up of "NO_TYPE" that follows is not reported again.
TEST(AssetRegistryTest, ATypeOfTheWrongKindIsReportedAndLooksUpNoType) {
    LogCapture log;
    // The list type is refused with one error and replaced by "NO_TYPE"; the look-up of that name
    // then fails without a second message, so create returns null.
    EXPECT_EQ(Asset::create(parseJson(R"({"type": ["texture"], "id": "a"})"), nullptr), nullptr);
    const std::vector<std::string> errors = {"Asset entry: \"type\" must be a string, not a list; the file is "
                                             "refused. Fix the value, or remove the key for the default \"NO_TYPE\"."};
    EXPECT_EQ(log.texts(Log::Level::Error), errors);
}

namespace {

// True if either copy operation exists, so the asserts below demand that both are unavailable.
template <typename T>
constexpr bool copyable = std::is_copy_constructible<T>::value || std::is_copy_assignable<T>::value;

} // namespace

// Each engine asset deletes what it holds outright, so a copy would delete it twice.
TEST(AssetRegistryTest, TheEngineAssetTypesCannotBeCopied) {
    // Checked at compile time; the test body does nothing at run time.
    static_assert(!copyable<AssetTexture>, "texture");
    static_assert(!copyable<AssetTextureSampler>, "texture sampler");
    static_assert(!copyable<AssetAudio>, "audio");
    static_assert(!copyable<AssetFont>, "font");
    static_assert(!copyable<AssetConversation>, "conversation");
    static_assert(!copyable<AssetMesh>, "mesh");
}
