#pragma once

#include "LogCapture.h"
#include "ScratchDir.h"

#include "core/Configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A settings file read in a scratch working folder, where the game keeps it,
// with the log captured.
class SettingsFileTest : public testing::Test {
public:
    // Where the game keeps its settings, from its working folder.
    static constexpr const char* kPath = "data/config.json";

protected:
    ScratchDir scratch;
    LogCapture log;

    void SetUp() override;

    // Loads a fresh configuration from the given file text.
    orva::Configuration loadText(const std::string& text);

    std::vector<std::string> errors() const { return log.texts(Log::Level::Error); }
    std::vector<std::string> warnings() const { return log.texts(Log::Level::Warning); }
};
