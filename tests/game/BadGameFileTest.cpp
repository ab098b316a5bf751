// The game's own files spoiled: the tuning file that does not parse or is no
// file, and a start from a folder that is not the game's.

#include "LogCapture.h"
#include "ScratchDir.h"
#include "SpoiledFiles.h"

#include "GameStats.h"
#include "WorkingFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

} // namespace

// Each case spoils assets/stats.json in a fresh scratch folder, then builds GameStats and expects
// exactly one error that starts with the case's message, with the stats left null.
TEST(BadGameFileTest, ATuningFileThatDoesNotParseOrIsNoFileIsNamed) {
    // One kind of file that is no file shows the wiring; BadFileTest has them all.
    const SpoiledFile& notAFile = spoiledFile("a folder");
    // A case writes text to the path when make is null; otherwise it calls make to build something
    // at the path that is not a file.
    const struct {
        const char* what;
        std::string text; // when make is null
        void (*make)(const std::string& path);
        std::string message;
    } cases[] = {
        {"a missing brace", "{\n  \"caravans\": {\"delay\": 3},\n  \"tickDuration\": 10\n", nullptr,
         "JSON file \"assets/stats.json\" does not parse: line 4, column 1: "},
        {"a trailing comma", "{\"caravans\": {\"delay\": 3,}}", nullptr,
         "JSON file \"assets/stats.json\" does not parse: line 1, column 26: "},
        // A NUL is no end of the file.
        {"a NUL after the value", "{\"caravans\": {\"delay\": 3}}" + std::string(1, '\0'), nullptr,
         "JSON file \"assets/stats.json\" does not parse: line 1, column 27: a NUL byte follows the JSON value; a "
         "file holds one value."},
        {"a NUL and text after the value", "{\"caravans\": {\"delay\": 3}}" + std::string(1, '\0') + "garbage",
         nullptr,
         "JSON file \"assets/stats.json\" does not parse: line 1, column 27: a NUL byte follows the JSON value; a "
         "file holds one value."},
        {"a NUL in a word", "{\"caravans\": {\"delay\": nu" + std::string(1, '\0') + "ll}}", nullptr,
         "JSON file \"assets/stats.json\" does not parse: line 1, column 26: a NUL byte stands in the JSON text; "
         "JSON allows one only in a string, written \\u0000."},
        {"a NUL in a number", "{\"tickDuration\": 1" + std::string(1, '\0') + "0}", nullptr,
         "JSON file \"assets/stats.json\" does not parse: line 1, column 19: a NUL byte stands in the JSON text; "
         "JSON allows one only in a string, written \\u0000."},
        {"nested past 1,000 levels", "{\"caravans\": " + std::string(1000, '[') + std::string(1000, ']') + "}",
         nullptr,
         "JSON file \"assets/stats.json\" does not parse: line 1, column 1013: lists and objects nest deeper than "
         "the 1,000 levels allowed for a JSON file."},
        {notAFile.what, "", notAFile.make, std::string("File \"assets/stats.json\" ") + notAFile.problem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir folder;
        LogCapture log;
        // create_directory does not throw when assets/ already exists, but each case gets a new
        // ScratchDir, so the folder starts empty.
        std::filesystem::create_directory("assets");
        if (c.make == nullptr) {
            folder.write("assets/stats.json", c.text);
        } else {
            c.make("assets/stats.json");
        }
        // The timing bound makes a reader that crawls, for example on the 1,000-level nesting
        // case, fail the test.
        const auto start = std::chrono::steady_clock::now();
        GameStats stats;
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
        const Texts errors = log.texts(Log::Level::Error);
        // ASSERT keeps errors[0] below from being read on an empty vector; a second error, such as
        // a range check after the parse error, also fails here.
        ASSERT_EQ(errors.size(), 1u);
        // Only the prefix is compared, so for "a missing brace" the text after "column 1: " is
        // free to vary.
        EXPECT_EQ(errors[0].substr(0, c.message.size()), c.message) << errors[0];
        EXPECT_TRUE(stats.stats.isNull());
    }
}

// The same message is expected with no assets/ at all and with assets as a plain file; only a real
// folder gives the empty string.
TEST(BadGameFileTest, TheWorkingFolderMustHoldAssets) {
    ScratchDir folder;
    // The message embeds the absolute working folder, so the expected text is built from
    // current_path after the ScratchDir is made.
    const std::string expected = "assets/ was not found in the working folder (" +
                                 std::filesystem::current_path().string() +
                                 "): start the game with scripts/run.sh, or run it from the repository root.";
    EXPECT_EQ(tower::workingFolderProblem(), expected);
    folder.write("assets", "a file, not a folder");
    EXPECT_EQ(tower::workingFolderProblem(), expected);
    // The file must go first: create_directory reports an error when a non-directory already has
    // the name.
    std::filesystem::remove("assets");
    std::filesystem::create_directory("assets");
    EXPECT_EQ(tower::workingFolderProblem(), "");
}

// The real program, started where there is no assets/: one line, a failure
// status, and nothing left behind.
TEST(BadGameFileTest, TheGameStartedElsewhereSaysHowToStartItAndWritesNothing) {
    // Built before the tests (the test program depends on it).
    const std::string program = TOWER_PROGRAM;
    // Stops here, so a missing binary does not reach popen and come back as a shell error.
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    ScratchDir folder;
    // The quotes guard a path with spaces; 2>&1 merges standard error into the pipe, so said
    // captures both streams.
    std::FILE* output = ::popen(("\"" + program + "\" 2>&1").c_str(), "r");
    ASSERT_NE(output, nullptr);
    std::string said;
    std::array<char, 4096> buffer{};
    // fread returns 0 only once the program has closed its output or on a read error.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), output)) > 0;) {
        said.append(buffer.data(), n);
    }
    // pclose waits for the child and returns its wait status.
    const int status = ::pclose(output);
    // ASSERT, so a death by signal is never decoded as an exit status.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Exact equality: the error is the only thing written, to either stream.
    EXPECT_EQ(said, "error: assets/ was not found in the working folder (" + std::filesystem::current_path().string() +
                        "): start the game with scripts/run.sh, or run it from the repository root.\n");
    // The scratch folder must still be empty, so the refused start created nothing.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "no stray data/ folder";
}
