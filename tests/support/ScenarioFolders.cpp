/*
 * Fixture setup and teardown for scenario tests, plus two helpers that write a scenario file into
 * the scratch folders and build a Scenario from it. SetUp brings up the GL context and then
 * FreeType. TearDown deletes the held scenarios and the engine-wide assets first, then FreeType,
 * the audio device and finally the GL context.
 */
#include "ScenarioFolders.h"

#include "assets/ResourceManager.h"
#include "assets/Scenario.h"
#include "audio/NodeOpenAL.h"
#include "core/Platform.h"

void ScenarioFolderTest::SetUp() {
    GLContextTest::SetUp();
    // FreeType reports success as 0, so a failed init stops the test here, before any asset can
    // need it.
    ASSERT_EQ(FT_Init_FreeType(&orva::freeTypeLibrary), 0);
}

void ScenarioFolderTest::TearDown() {
    // Scenarios go first, then the resource manager and the default assets, while FreeType, the
    // device and the context they were made with still exist.
    scenarios.clear();
    ResourceManager::destruct();
    Scenario::destructDefaultAssets();
    FT_Done_FreeType(orva::freeTypeLibrary);
    orva::freeTypeLibrary = nullptr;
    orva::closeDevice();
    GLContextTest::TearDown();
}

std::unique_ptr<Scenario> emptyScenario(const AssetFolders& folders) {
    folders.write("assets/empty.json", R"({"assets": []})");
    return std::make_unique<Scenario>("assets/empty.json");
}

std::vector<std::string> errorsReadingScenario(const AssetFolders& folders, LogCapture& log, const std::string& path,
                                               const std::string& text) {
    folders.write(path, text);
    log.clear();
    auto scenario = std::make_unique<Scenario>(path);
    // Errors are taken right after construction, so whatever load and unload log below is not part
    // of the returned list.
    std::vector<std::string> errors = log.texts(Log::Level::Error);
    scenario->load();
    scenario->unload();
    return errors;
}
