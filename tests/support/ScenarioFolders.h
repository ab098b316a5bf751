#pragma once

#include "AssetFolders.h"
#include "GLContext.h"
#include "LogCapture.h"

#include <memory>
#include <string>
#include <vector>

class Scenario;

// Scenarios in a scratch copy of the game's folders, with the GL context,
// FreeType and the audio device their assets need.
class ScenarioFolderTest : public GLContextTest {
protected:
    AssetFolders folders;
    LogCapture log;
    // Deleted in TearDown, before what their assets need.
    std::vector<std::unique_ptr<Scenario>> scenarios;

    void SetUp() override;
    // Everything with GL or AL names goes while the context and the device exist.
    void TearDown() override;

    std::vector<std::string> warnings() const { return log.texts(Log::Level::Warning); }
    std::vector<std::string> errors() const { return log.texts(Log::Level::Error); }
};

// A scenario of no assets, written to assets/empty.json: the first scenario
// made makes the engine's default assets, which every later one uses.
std::unique_ptr<Scenario> emptyScenario(const AssetFolders& folders);

// The errors of reading the scenario file at path, written with that text
// first; the scenario is then loaded, unloaded and deleted, which must not
// fail either.
std::vector<std::string> errorsReadingScenario(const AssetFolders& folders, LogCapture& log, const std::string& path,
                                               const std::string& text);
