// Files the engine reads whole (JSON, GLSL, meshes) when they are not what
// they should be: a device, a pipe, a folder, gigabytes, text that does not
// parse. Each is refused with a message naming the file, quickly, without
// reading what it need not; and the settings writer's rename leaves no file
// half written.

#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/Log.h"

#include "LogCapture.h"
#include "ScratchDir.h"
#include "SpoiledFiles.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// ---- Whole-file reads ----

TEST(BadFileTest, EveryKindOfFileRefusesDevicesPipesFoldersAndGiantsNamingTheFile) {
    const struct {
        const orva::FileKind* kind;
        const char* name;
        const char* limit;
    } kinds[] = {
        {&orva::textFile, "notes.txt", "16 MB allowed for a text file"},
        {&orva::jsonFile, "scenario.json", "16 MB allowed for a JSON file"},
        {&orva::shaderFile, "noise.glsl", "4 MB allowed for a shader file"},
        {&orva::meshFile, "tower.obj", "64 MB allowed for a mesh file"},
    };
    for (const auto& k : kinds) {
        for (const SpoiledFile& s : spoiledFiles()) {
            SCOPED_TRACE(std::string(k.name) + " as " + s.what);
            ScratchDir scratch;
            LogCapture log;
            s.make(k.name);
            const auto start = std::chrono::steady_clock::now();

            EXPECT_EQ(orva::readFile(k.name, *k.kind), "");

            // Nothing waited on the pipe, nothing read the device or the hole.
            EXPECT_LT(secondsSince(start), 5.0);
            const Texts errors = log.texts(Log::Level::Error);
            ASSERT_EQ(errors.size(), 1u);
            const std::string expected = "File \"" + std::string(k.name) + "\" " + std::string(s.problem);
            EXPECT_EQ(errors[0].substr(0, expected.size()), expected) << errors[0];
            if (std::string(s.what).find("sparse") != std::string::npos) {
                EXPECT_NE(errors[0].find(k.limit), std::string::npos) << errors[0];
            }
            EXPECT_TRUE(log.texts(Log::Level::Info).empty()) << "nothing was read";

            const orva::FileRead read = orva::readRegularFile(k.name, *k.kind);
            EXPECT_FALSE(read.ok);
            EXPECT_TRUE(read.opened);
            EXPECT_TRUE(read.content.empty());
        }
    }
}

TEST(BadFileTest, TheCapIsInclusiveAndAFileAtItIsReadWhole) {
    ScratchDir scratch;
    LogCapture log;
    const orva::FileKind small = {"a small file", 1000};
    scratch.write("at.txt", std::string(1000, 'a'));
    scratch.write("over.txt", std::string(1001, 'a'));

    EXPECT_EQ(orva::readFile("at.txt", small), std::string(1000, 'a'));
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
    EXPECT_EQ(orva::readFile("over.txt", small), "");
    EXPECT_EQ(log.texts(Log::Level::Error),
              Texts{"File \"over.txt\" is 1001 bytes, more than the 1000 bytes allowed for a small file; it was not "
                    "read."});
}

// A file that holds more than its size says: a file under /proc reports 0
// bytes. The reader stops at the cap however much more comes, and reads whole
// what fits.
TEST(BadFileTest, AFileThatGrowsPastTheSizeItReportedIsCutOffAtTheCap) {
    LogCapture log;
    const char* const proc = "/proc/self/status";
    struct stat status {};
    ASSERT_EQ(::stat(proc, &status), 0);
    ASSERT_EQ(status.st_size, 0) << "reports no size";
    const orva::FileKind tiny = {"a tiny file", 64};

    const orva::FileRead cut = orva::readRegularFile(proc, tiny);
    EXPECT_FALSE(cut.ok);
    EXPECT_TRUE(cut.content.empty());
    EXPECT_EQ(cut.problem, "is growing past 64 bytes, more than the 64 bytes allowed for a tiny file; it was not read.");
    EXPECT_EQ(orva::readFile(proc, tiny), "");
    EXPECT_EQ(log.texts(Log::Level::Error),
              Texts{"File \"/proc/self/status\" is growing past 64 bytes, more than the 64 bytes allowed for a tiny "
                    "file; it was not read."});

    const orva::FileRead whole = orva::readRegularFile(proc, orva::textFile);
    EXPECT_TRUE(whole.ok);
    EXPECT_GT(whole.content.size(), 64u);
    EXPECT_EQ(whole.content.rfind("Name:", 0), 0u) << whole.content.substr(0, 40);
}

TEST(BadFileTest, TheShippedFilesAreFarBelowTheirCaps) {
    namespace fs = std::filesystem;
    const std::map<std::string, const orva::FileKind*> kindOf = {
        {".json", &orva::jsonFile},   {".def", &orva::jsonFile},    {".glsl", &orva::shaderFile},
        {".vert", &orva::shaderFile}, {".frag", &orva::shaderFile}, {".obj", &orva::meshFile},
    };
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(TOWER_SOURCE_DIR) + "/assets")) {
        const auto kind = kindOf.find(entry.path().extension().string());
        if (kind != kindOf.end()) {
            ++files;
            // A hundred times the largest shipped file of a kind still fits its cap.
            EXPECT_LT(entry.file_size() * 100, kind->second->maxBytes) << entry.path();
        }
    }
    EXPECT_GT(files, 10);
}

TEST(BadFileTest, APipeIsNeitherWaitedOnToTestItNorToCreateIt) {
    ScratchDir scratch;
    LogCapture log;
    makeFifo("pipe");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(orva::fileExists("pipe"));
    EXPECT_TRUE(orva::createFile("pipe"));
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_TRUE(log.entries().empty());
}

// ---- JSON files ----

TEST(BadFileTest, EveryParseErrorNamesTheFileTheLineAndTheColumn) {
    const struct {
        const char* what;
        std::string text;
        std::string message; // after "JSON file \"f.json\" does not parse: "
    } cases[] = {
        {"empty", "", "line 1, column 1: Syntax error: value, object or array expected."},
        {"missing colon, third line", "{\n  \"a\": 1,\n  \"b\" 2\n}", "line 3, column 7: Missing ':' after object member name."},
        {"windows line ends", "{\r\n  \"a\": 1,\r\n  \"b\" 2\r\n}", "line 3, column 7: Missing ':' after object member name."},
        {"unclosed object", "{\"caravans\": {\"delay\": 3}", "line 1, column 26: Missing ',' or '}' in object declaration."},
        {"a number too large for a double", "{\"fps\": 1e999}", "line 1, column 9: '1e999' is not a number."},
        {"nesting past the reader's limit", "{\"a\":\n" + std::string(100000, '['),
         "line 2, column 1000: arrays and objects nest deeper than 1000 levels."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        LogCapture log;
        scratch.write("f.json", c.text);
        Json::Value root(42);

        EXPECT_FALSE(orva::readJsonFile("f.json", root));

        EXPECT_TRUE(root.isNull()) << "nothing half read is kept";
        const Texts errors = log.texts(Log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        const std::string expected = "JSON file \"f.json\" does not parse: " + c.message;
        EXPECT_EQ(errors[0].substr(0, expected.size()), expected) << errors[0];
    }
}

TEST(BadFileTest, AJsonFileThatCannotBeReadIsTheReadersMessageWithTheAdvice) {
    for (const SpoiledFile& s : spoiledFiles()) {
        SCOPED_TRACE(s.what);
        ScratchDir scratch;
        LogCapture log;
        s.make("f.json");
        Json::Value root;
        EXPECT_FALSE(orva::readJsonFile("f.json", root, "Delete it."));
        const Texts errors = log.texts(Log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("File \"f.json\" " + std::string(s.problem).substr(0, 10), 0), 0u) << errors[0];
        EXPECT_EQ(errors[0].substr(errors[0].size() - 11), " Delete it.") << errors[0];
    }
    ScratchDir scratch;
    LogCapture log;
    Json::Value root;
    EXPECT_FALSE(orva::readJsonFile("missing.json", root));
    EXPECT_EQ(log.texts(Log::Level::Error), Texts{"File \"missing.json\" could not be opened for reading."});
}

TEST(BadFileTest, AParseErrorCanBeAWarningAndEndsTheProgramAsAnError) {
    {
        ScratchDir scratch;
        LogCapture log;
        scratch.write("f.json", "[1,");
        Json::Value root;
        EXPECT_FALSE(orva::readJsonFile("f.json", root, "", Log::warn));
        EXPECT_TRUE(log.texts(Log::Level::Error).empty());
        EXPECT_EQ(log.texts(Log::Level::Warning).size(), 1u);
    }
    ScratchDir scratch;
    scratch.write("f.json", "{\n\"a\": }");
    EXPECT_EXIT(
        {
            Log::throwOnError = true;
            Json::Value root;
            orva::readJsonFile("f.json", root);
        },
        testing::ExitedWithCode(1), "JSON file \"f.json\" does not parse: line 2, column 6: ");
}

TEST(BadFileTest, AGoodJsonFileIsReadWhole) {
    ScratchDir scratch;
    LogCapture log;
    scratch.write("f.json", "// the tuning\n{\"a\": [1, 2], /* b */ \"b\": \"c\"}\n");
    Json::Value root;
    ASSERT_TRUE(orva::readJsonFile("f.json", root));
    EXPECT_EQ(root["a"][1].asInt(), 2);
    EXPECT_EQ(root["b"].asString(), "c");
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
}

// ---- Atomic writes ----

TEST(BadFileTest, AnAtomicWriteReplacesTheFileAndLeavesNothingBeside) {
    ScratchDir scratch;
    scratch.write("data/config.json", "old");
    std::string problem;
    ASSERT_TRUE(orva::writeFileAtomically("data/config.json", "new content", &problem)) << problem;
    EXPECT_EQ(scratch.read("data/config.json"), "new content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data"), std::filesystem::directory_iterator()), 1);
    struct stat status {};
    ASSERT_EQ(::stat("data/config.json", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(BadFileTest, AWriteCutBetweenTheTemporaryFileAndTheRenameLeavesTheOldFileWhole) {
    ScratchDir scratch;
    const std::string old = "{\n\t\"fps\" : 30.0\n}";
    scratch.write("data/config.json", old);
    const std::string next(100000, 'x');

    // A real end of the process at the seam, as a crash or a power cut would be.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        orva::beforeAtomicRename = [](const std::string&) { std::_Exit(7); };
        orva::writeFileAtomically("data/config.json", next);
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7) << "the writer reached the seam";

    EXPECT_EQ(scratch.read("data/config.json"), old);
    // The new content waits whole in the temporary file, in the same folder.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator("data")) {
        left.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(left.size(), 2u);
    const std::string temporary = left[0] == "config.json" ? left[1] : left[0];
    EXPECT_EQ(temporary.rfind(".config.json.tmp-", 0), 0u) << temporary;
    EXPECT_EQ(scratch.read("data/" + temporary), next);
}

TEST(BadFileTest, AnAtomicWriteThatCannotBeginSaysWhyAndLeavesNothing) {
    ScratchDir scratch;
    std::string problem;
    EXPECT_FALSE(orva::writeFileAtomically("missing/config.json", "x", &problem));
    EXPECT_EQ(problem.rfind("no temporary file could be made beside \"missing/config.json\" (", 0), 0u) << problem;
    EXPECT_FALSE(scratch.exists("missing"));

    // A folder in the way of the rename: the temporary file is taken away again.
    std::filesystem::create_directories("data/config.json/inside");
    EXPECT_FALSE(orva::writeFileAtomically("data/config.json", "x", &problem));
    EXPECT_NE(problem.find("could not be renamed to \"data/config.json\""), std::string::npos) << problem;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data"), std::filesystem::directory_iterator()), 1);
}
