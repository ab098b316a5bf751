/*
 * Gives each test a data folder in the scratch working directory, and loads fresh configurations
 * from text written to kPath.
 */
#include "SettingsFileTest.h"

#include <filesystem>

void SettingsFileTest::SetUp() {
    std::filesystem::create_directory("data");
}

orva::Configuration SettingsFileTest::loadText(const std::string& text) {
    scratch.write(kPath, text);
    orva::Configuration c;
    c.load(kPath);
    return c;
}
