// Spoiled scenario, building, sampler-definition and OBJ files, each in a
// scratch copy of the game's folders: every one is refused with a message that
// names the file (and, for JSON, the line and column), quickly, and nothing
// crashes.

#include "AssetFolders.h"
#include "GLContext.h"
#include "JsonText.h"
#include "LogCapture.h"
#include "ScenarioFolders.h"
#include "ScratchDir.h"

#include "app/Engine.h"
#include "assets/AssetTextureSampler.h"
#include "assets/ObjLoader.h"
#include "assets/Scenario.h"
#include "audio/NodeOpenAL.h"
#include "core/Log.h"
#include "rendering/MeshInterface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

void sparseFile(const std::string& path, off_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::ftruncate(descriptor, size), 0);
    ::close(descriptor);
}

// A spoiled file: text that does not parse, or something that is no file.
struct Spoiled {
    const char* what;
    const char* text;                          // written when make is null
    void (*make)(const std::string& path);     // otherwise makes the path
    std::string message;                       // after the file's name
};

const std::vector<Spoiled>& spoiledJson() {
    static const std::vector<Spoiled> cases = {
        {"a missing comma", "{\"assets\": [\n  {\"type\": \"texture\", \"id\": \"a\"}\n  {\"type\": \"texture\"}\n]}",
         nullptr, " does not parse: line 3, column 3: Missing ',' or ']' in array declaration."},
        {"an empty file", "", nullptr, " does not parse: line 1, column 1: Syntax error: value, object or array expected."},
        {"a second value after the first", "{\"assets\": []}\n{\"assets\": []}", nullptr,
         " does not parse: line 2, column 1: more text follows the JSON value; a file holds one value."},
        {"stray brackets after the value", "{\"assets\": []} } ]", nullptr,
         " does not parse: line 1, column 16: more text follows the JSON value; a file holds one value."},
        {"text cut short", "{\"assets\": [{\"type\": \"texture\", \"id\": \"a\", \"src\": \"x.p", nullptr,
         " does not parse: line 1, column 51: "},
        {"a pipe", nullptr, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         " is a pipe, not a regular file; it was not read."},
        {"a device", nullptr, [](const std::string& p) { std::filesystem::create_symlink("/dev/urandom", p); },
         " is a device, not a regular file; it was not read."},
        {"3 GB of nothing", nullptr, [](const std::string& p) { sparseFile(p, off_t{3} << 30); },
         " is 3.0 GB, more than the 16 MB allowed for a JSON file; it was not read."},
    };
    return cases;
}

void makeSpoiled(const AssetFolders& folders, const Spoiled& s, const std::string& path) {
    if (s.make != nullptr) {
        s.make(path);
    } else {
        folders.write(path, s.text);
    }
}

// The GL context, FreeType and the audio device are there for the default
// assets that the first scenario makes.
class BadAssetFileTest : public ScenarioFolderTest {};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// The scenario and the buildings are both scenarios: one reader, one message.
TEST_F(BadAssetFileTest, ASpoiledScenarioOrBuildingsFileIsNamedWithItsLineAndColumn) {
    for (const char* name : {"assets/scenario.json", "assets/buildings.json"}) {
        for (const Spoiled& s : spoiledJson()) {
            SCOPED_TRACE(std::string(name) + ": " + s.what);
            std::filesystem::remove_all(name);
            makeSpoiled(folders, s, name);
            log.clear();
            const auto start = std::chrono::steady_clock::now();
            scenarios.push_back(std::make_unique<Scenario>(name));
            EXPECT_LT(secondsSince(start), 5.0);

            const Texts reported = errors();
            ASSERT_EQ(reported.size(), 1u);
            const std::string prefix = s.make != nullptr ? "File" : "JSON file";
            const std::string expected = prefix + " \"" + name + "\"" + s.message;
            EXPECT_EQ(reported[0].substr(0, expected.size()), expected) << reported[0];
            // Were the game to go on, the scenario is empty and usable.
            EXPECT_TRUE(scenarios.back()->assets.empty());
            EXPECT_TRUE(scenarios.back()->root.isNull());
        }
    }
}

TEST_F(BadAssetFileTest, ASpoiledScenarioEndsTheGameWithTheReason) {
    folders.write("assets/scenario.json", "{\n  \"assets\": [\n    {\"id\": \"a\",}\n  ]\n}");
    // The first scenario makes the defaults; the death test's child does so too.
    Log::throwOnError = true;
    EXPECT_EXIT(Scenario("assets/scenario.json"), testing::ExitedWithCode(1),
                "JSON file \"assets/scenario.json\" does not parse: line 3, column 16: ");
}

TEST_F(BadAssetFileTest, ASpoiledSamplerDefinitionIsNamedWithItsLineAndColumn) {
    for (const Spoiled& s : spoiledJson()) {
        SCOPED_TRACE(s.what);
        const std::string path = "assets/textures/cells.def";
        std::filesystem::remove_all(path);
        makeSpoiled(folders, s, path);
        log.clear();
        AssetTextureSampler asset(parseJson(R"({"id": "s", "type": "textureSampler", "src": "cells.def"})"), nullptr);
        EXPECT_EQ(asset.sampler, nullptr);
        const Texts reported = errors();
        ASSERT_EQ(reported.size(), 1u);
        const std::string prefix = s.make != nullptr ? "File" : "JSON file";
        const std::string expected = prefix + " \"" + path + "\"" + s.message;
        EXPECT_EQ(reported[0].substr(0, expected.size()), expected) << reported[0];
    }
}

// ---- OBJ meshes: every refusal ends the program naming the file ----

TEST(BadObjFileDeathTest, ANonFiniteCoordinateIsRefusedNamingTheFileAndTheLine) {
    const std::string path = "assets/meshes/bad.obj";
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"an infinite position", "v 0 0 0\nv 1e39 0 0\nv 0 1 0\nf 1 2 3\n", ", line 2: \"1e39\" is not a finite number"},
        {"a negative one", "v 0 0 0\nv 1 -1e39 0\nv 0 1 0\nf 1 2 3\n", ", line 2: \"-1e39\" is not a finite number"},
        {"beyond a double too", triangle + "v 1e400 0 0\nf 1 2 3\n", ", line 4: \"1e400\" is not a finite number"},
        {"a NaN, spelled out", triangle + "v nan 0 0\nf 1 2 3\n", ", line 4: \"nan\" is not a finite number"},
        {"an infinity, spelled out", "v inf 0 0\n" + triangle + "f 2 3 4\n",
         ", line 1: \"inf\" is not a finite number"},
        {"an infinite normal", triangle + "vn 0 0 1e39\nf 1//1 2//1 3//1\n", ", line 4: \"1e39\" is not a finite number"},
        {"a NaN texture coordinate", triangle + "vt 0 NaN\nf 1/1 2/1 3/1\n", ", line 4: \"NaN\" is not a finite number"},
        {"an infinite weight", "v 0 0 0 inf\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", ", line 1: \"inf\" is not a finite number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ScratchDir scratch;
                scratch.write(path, c.text);
                orva::loadMeshesFromObj(path, false);
            },
            testing::ExitedWithCode(1),
            testing::EndsWith("OBJ file \"" + path + "\"" + c.message + "; correct the file.\n"));
    }
}

TEST(BadObjFileDeathTest, AnObjThatIsNoFileIsRefusedUnread) {
    const std::string path = "assets/meshes/bad.obj";
    const struct {
        const char* what;
        void (*make)(const std::string& path);
        std::string message;
    } cases[] = {
        {"a pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, " is a pipe, not a regular file"},
        {"a device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         " is a device, not a regular file"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         " is a folder, not a regular file"},
        {"a sparse file past the cap", [](const std::string& p) { sparseFile(p, (off_t{64} << 20) + 1); },
         " is 67108865 bytes, more than the 67108864 bytes allowed for a mesh file"},
        {"8 GB of nothing", [](const std::string& p) { sparseFile(p, off_t{8} << 30); },
         " is 8.0 GB, more than the 64 MB allowed for a mesh file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ScratchDir scratch;
                std::filesystem::create_directories("assets/meshes");
                c.make(path);
                orva::loadMeshesFromObj(path, false);
            },
            testing::ExitedWithCode(1),
            testing::EndsWith("OBJ file \"" + path + "\"" + c.message + "; it was not read.\n"));
    }
}

// Materials are not used, but the reader opens the files an OBJ names: a pipe
// there must not hold the game up.
using BadObjMaterialTest = GLContextTest;

TEST_F(BadObjMaterialTest, AMaterialFileThatIsNoFileIsPassedOverWithAWarning) {
    ScratchDir scratch;
    LogCapture log;
    ASSERT_EQ(::mkfifo("red.mtl", 0644), 0);
    scratch.write("assets/meshes/m.obj", "mtllib red.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const auto start = std::chrono::steady_clock::now();
    std::vector<TriMesh*> meshes = orva::loadMeshesFromObj("assets/meshes/m.obj", false);
    EXPECT_LT(secondsSince(start), 5.0);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->indices.size(), 3u);
    for (TriMesh* mesh : meshes) {
        delete mesh;
    }
    const Texts warnings = log.texts(Log::Level::Warning);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0], "OBJ file \"assets/meshes/m.obj\": Material file [ red.mtl ] is a pipe, not a regular "
                           "file; it was not read.");
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
}
