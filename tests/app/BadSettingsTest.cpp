// Spoiled copies of "data/config.json", a loop asked for an impossible rate and
// a screenshot folder that cannot be written: each is refused or reported with
// a message naming the file (and the key), nothing crashes or hangs, and no
// file of the player's is lost or changed.

#include "ChildProcess.h"
#include "FailingOpen.h"
#include "FailingRead.h"
#include "FullDisk.h"
#include "GLContext.h"
#include "GameWindowTest.h"
#include "JsonText.h"
#include "LogCapture.h"
#include "ScratchDir.h"
#include "SettingsFileTest.h"
#include "SpoiledFiles.h"
#include "XServerTurn.h"

#include "app/Display.h"
#include "app/Engine.h"
#include "app/Game.h"
#include "core/Configuration.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Step.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using orva::Configuration;
using Texts = std::vector<std::string>;

const std::string kNamed = "Settings file \"data/config.json\": ";

class BadSettingsTest : public SettingsFileTest {};

} // namespace

// ---- Values out of range ----

TEST_F(BadSettingsTest, AResolutionNoWindowCanTakeIsRefusedNamingTheFileAndTheKey) {
    const std::string remedy = "; the file is refused. Fix the value, or remove \"resolution\" for 90 % of the monitor.";
    const auto noWindow = [&](const std::string& shown) {
        return kNamed + "\"resolution\" is " + shown + ", but a window needs a width and a height of at least 1" +
               remedy;
    };
    // A side below 0 is refused by the range a side takes, the first one read ("y") first.
    const auto belowZero = [&](const std::string& side, const std::string& shown) {
        return "Settings file \"data/config.json\", \"resolution\": \"" + side +
               "\" must be a whole number from 0 to 2147483647, not " + shown + remedy;
    };
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {R"({"resolution": {"x": -5, "y": -5}})", belowZero("y", "-5")},
        {R"({"resolution": {"x": -5, "y": 600}})", belowZero("x", "-5")},
        {R"({"resolution": {"x": 800, "y": -1}})", belowZero("y", "-1")},
        {R"({"resolution": {"x": 0, "y": 600}})", noWindow("0 x 600")},
        {R"({"resolution": {"x": 1280}})", noWindow("1280 x 0")},
        {R"({"resolution": {"x": -2147483648, "y": 0}})", belowZero("x", "-2147483648")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        log.clear();
        const Configuration settings = loadText(c.text);
        EXPECT_EQ(errors(), Texts{c.error});
        // Were the program to go on, the default size stands.
        EXPECT_EQ(settings.resolution.x, 0);
        EXPECT_EQ(settings.resolution.y, 0);
        EXPECT_EQ(settings.fps, 60.0) << "the other settings are read";
        EXPECT_EQ(scratch.read(kPath), c.text) << "the file is left as the player wrote it";
    }
}

TEST_F(BadSettingsTest, AStepRateOutsideOneToAThousandIsRefusedNamingTheFileAndTheKey) {
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {
        {"1e-300", "1e-300"}, {"1e308", "1e+308"}, {"0", "0"},           {"-30", "-30"},
        {"0.5", "0.5"},       {"1000.5", "1000.5"}, {"-1e308", "-1e+308"}, {"0.999999", "0.999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        log.clear();
        const Configuration settings = loadText(std::string(R"({"title": "Tower", "fps": )") + c.value + "}");
        EXPECT_EQ(errors(), Texts{kNamed + "\"fps\" is " + c.shown +
                                  ", but it must be from 1 to 1000 steps per second; the file is refused. Fix the "
                                  "value, or remove the key for the default 60."});
        EXPECT_EQ(settings.fps, 60.0);
        EXPECT_EQ(settings.title, "Tower");
    }
    // The ends of the range are rates like any other.
    for (const char* fps : {"1", "1000", "1.0", "999.9"}) {
        SCOPED_TRACE(fps);
        log.clear();
        loadText(std::string(R"({"fps": )") + fps + "}");
        EXPECT_TRUE(errors().empty());
    }
}

TEST_F(BadSettingsTest, AGainOutsideZeroToOneIsRefusedNamingTheFileAndTheKey) {
    const struct {
        const char* text;
        const char* key;
        const char* shown;
    } cases[] = {
        {R"({"gain": {"sfx": -5}})", "sfx", "-5"},
        {R"({"gain": {"master": 1e30}})", "master", "1e+30"},
        {R"({"gain": {"music": 1.5}})", "music", "1.5"},
        {R"({"gain": {"ambient": -0.001}})", "ambient", "-0.001"},
        {R"({"gain": {"voice": 1e308}})", "voice", "1e+308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        log.clear();
        const Configuration settings = loadText(c.text);
        EXPECT_EQ(errors(), Texts{"Settings file \"data/config.json\", \"gain\": \"" + std::string(c.key) + "\" is " +
                                  c.shown +
                                  ", but it must be from 0 to 1; the file is refused. Fix the value, or remove the key "
                                  "for the default 1."});
        EXPECT_EQ(settings.gain.at(c.key), 1.0f);
    }
    // The ends of the range are gains like any other.
    log.clear();
    const Configuration ends = loadText(R"({"gain": {"sfx": 0, "master": 1, "music": 0.5}})");
    EXPECT_EQ(ends.gain.at("sfx"), 0.0f);
    EXPECT_EQ(ends.gain.at("master"), 1.0f);
    EXPECT_EQ(ends.gain.at("music"), 0.5f);
    EXPECT_TRUE(errors().empty());
}

TEST_F(BadSettingsTest, ABadValueEndsTheProgramWithTheReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {R"({"fps": 1e-300})", "error: Settings file \"data/config.json\": \"fps\" is 1e-300, but it must be from 1 to "
                               "1000 steps per second; the file is refused. Fix the value"},
        {R"({"scaleModeMagDefault": "GL_BOGUS"})",
         "error: Settings file \"data/config.json\": \"scaleModeMagDefault\" must be one of \"GL_NEAREST\", .*not "
         "\"GL_BOGUS\"; the file is refused"},
        {R"({"fps": "fast"})", "error: Settings file \"data/config.json\": \"fps\" must be a number, not \"fast\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        scratch.write(kPath, c.text);
        EXPECT_EXIT(
            {
                Log::throwOnError = true;
                Configuration settings;
                settings.load(kPath);
            },
            testing::ExitedWithCode(1), c.reason);
    }
}

// ---- Empty, corrupt and unreadable files ----

TEST_F(BadSettingsTest, AnEmptyFileCountsAsAbsentAndGetsTheDefaults) {
    for (const char* text : {"", " \n\t\r\n"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        log.clear();
        const Configuration settings = loadText(text);
        EXPECT_TRUE(errors().empty());
        EXPECT_EQ(warnings(), Texts{"Settings file \"data/config.json\" was empty; it now holds the default settings."});
        EXPECT_EQ(settings.fps, 60.0);
        EXPECT_EQ(settings.title, "Untitled");
        Json::Value written;
        ASSERT_TRUE(Json::Reader().parse(scratch.read(kPath), written));
        EXPECT_EQ(written["fps"].asDouble(), 60.0);
        EXPECT_EQ(written["title"].asString(), "Untitled");
    }
}

TEST_F(BadSettingsTest, ACorruptFileNamesTheLineAndColumnAndHowToReset) {
    const auto at = [](const std::string& where) { return "does not parse: " + where; };
    const std::string nulWithin =
        "a NUL byte stands in the JSON text; JSON allows one only in a string, written \\u0000.";
    const struct {
        const char* what;
        std::string text;
        std::string message; // after the file's name
    } cases[] = {
        {"cut short", "{\n\t\"fps\" : 60.0,\n\t\"fullscr", at("line 3, column 2: ")},
        {"missing colon", "{\n\t\"fps\" 60\n}", at("line 2, column 8: ")},
        {"a stray word", "{\"fps\": sixty}", at("line 1, column 9: ")},
        {"only a zero byte", std::string(1, '\0'), at("line 1, column 1: ")},
        // A file holds one value: what follows it is not passed over.
        {"text after the value", "{\"fps\":60} } ] garbage", at("line 1, column 12: ")},
        {"a second object", "{\"fps\": 60}\n{\"fps\": 30}\n", at("line 2, column 1: ")},
        {"a comment left open after the value", "{\"fps\": 60} /* 30", at("line 1, column 13: ")},
        // Neither value is taken for the player's.
        {"a key given twice", "{\"fps\": 60, \"fps\": 30}", at("line 1, column 13: the key \"fps\" is given twice")},
        // A NUL is no end of the file.
        {"a NUL after the value", "{\"fps\": 60}" + std::string(1, '\0'),
         at("line 1, column 12: a NUL byte follows the JSON value; a file holds one value.")},
        {"a NUL and text after the value", "{\"fps\": 60}" + std::string(1, '\0') + "garbage",
         at("line 1, column 12: a NUL byte follows the JSON value; a file holds one value.")},
        {"a NUL in a word", "{\"fullscreen\": fal" + std::string(1, '\0') + "se}", at("line 1, column 19: " + nulWithin)},
        {"a NUL in a number", "{\"fps\": 6" + std::string(1, '\0') + "0}", at("line 1, column 10: " + nulWithin)},
        {"nested past 1,000 levels", "{\"gain\": " + std::string(1000, '[') + std::string(1000, ']') + "}",
         at("line 1, column 1009: lists and objects nest deeper than the 1,000 levels allowed for a JSON file.")},
        // An editor's other encodings: the whole message, advice and all.
        {"saved as UTF-16", wideText(U"{\"fps\": 60}", 2, false, true),
         "is in UTF-16 (little-endian), not UTF-8; save it as UTF-8. Correct it, or delete it to start again with "
         "the default settings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        scratch.write(kPath, c.text);
        Configuration settings;
        settings.title = "Before";
        settings.load(kPath);
        const Texts reported = errors();
        ASSERT_EQ(reported.size(), 1u);
        const std::string expected = "JSON file \"data/config.json\" " + c.message;
        EXPECT_EQ(reported[0].substr(0, expected.size()), expected) << reported[0];
        const std::string advice = "Correct it, or delete it to start again with the default settings.";
        EXPECT_EQ(reported[0].substr(reported[0].size() - advice.size()), advice) << reported[0];
        EXPECT_EQ(settings.title, "Before");
        EXPECT_EQ(scratch.read(kPath), c.text) << "a corrupt file is never overwritten";
    }
}

namespace {

// What a test can see of everything under the working folder, without reading
// a pipe or following a link: each path with its kind, size, mode, inode and
// (but for folders, which runAsPlayer hands to the player) owner.
std::vector<std::string> folderState() {
    namespace fs = std::filesystem;
    std::vector<std::string> state;
    for (fs::recursive_directory_iterator entry("."), end; entry != end; ++entry) {
        struct stat status {};
        EXPECT_EQ(::lstat(entry->path().c_str(), &status), 0);
        const std::string owner = S_ISDIR(status.st_mode) ? "" : " " + std::to_string(status.st_uid);
        state.push_back(entry->path().string() + " " + std::to_string(status.st_mode) + " " +
                        std::to_string(status.st_size) + " " + std::to_string(status.st_ino) + owner);
    }
    std::sort(state.begin(), state.end());
    return state;
}

} // namespace

// Only a settings file that does not exist gets the defaults: one that is
// there but cannot be read stays the player's, untouched, and the start stops
// naming it, the reason and what to do: let this user read it when that is
// all, delete it when nothing could be read there.
TEST_F(BadSettingsTest, ASettingsFileThatIsThereButCannotBeReadIsRefusedAndLeftAsItWas) {
    struct Case {
        std::string what;
        std::function<void()> make;
        bool needsRoot;
        std::string message;
        int openFails = 0; // the error the open fails with, before the system is asked
        int readFails = 0; // the error its reads fail with, as the disk's would
        bool partway = false; // from the middle of the file on, not from its first byte
    };
    // One kind of file that is no file shows the wiring; BadFileTest has them all.
    const SpoiledFile& pipe = spoiledFile("a pipe");
    const std::string startAgain = " Delete it to start again with the default settings.";
    std::vector<Case> cases = {
        {pipe.what, [&] { pipe.make(kPath); }, false, std::string("File \"data/config.json\" ") + pipe.problem + startAgain},
    };
    for (const SpoiledFile& u : unopenableFiles()) {
        cases.push_back({u.what, [&u] { u.make(kPath); }, false, std::string("File \"data/config.json\" ") + u.problem + startAgain});
    }
    for (const UnreadableFile& u : unreadableFiles()) {
        cases.push_back({u.what, [&u] { u.make(kPath, R"({"title": "Mine"})"); }, u.needsRoot,
                         std::string("File \"data/config.json\" ") + unreadableProblem +
                             " Let this user read it, or delete it to start again with the default settings."});
    }
    // The player's file, but the game has no descriptor left: the file is not to blame.
    cases.push_back({"a file opened with no descriptor left",
                     [] { std::ofstream(kPath) << R"({"title": "Mine"})"; }, false,
                     "File \"data/config.json\" could not be opened for reading (Too many open files). " +
                         orva::adviceFor(EMFILE),
                     EMFILE});
    // The player's file, on a disk that fails as it is read: at once, or halfway through.
    for (const bool partway : {false, true}) {
        cases.push_back({partway ? "a file the disk fails halfway through" : "a file the disk fails at once",
                         [] { std::ofstream(kPath) << R"({"title": "Mine"})"; }, false,
                         "File \"data/config.json\" could not be read (Input/output error). " + orva::adviceFor(EIO),
                         0, EIO, partway});
    }
    for (const Case& c : cases) {
        if (c.needsRoot && !runningAsRoot()) {
            continue;
        }
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        c.make();
        const std::vector<std::string> before = folderState();
        const auto start = std::chrono::steady_clock::now();

        const int openFails = c.openFails;
        const int readFails = c.readFails;
        const std::uint64_t from = c.partway ? std::filesystem::file_size(kPath) / 2 : 0;
        const ChildOutcome child = runAsPlayer([openFails, readFails, from] {
            const FailingOpen failing(openFails != 0 ? kPath : "", openFails);
            const FailingRead unread(readFails != 0 ? kPath : "", readFails, from);
            Configuration settings;
            settings.load(kPath);
        });

        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
        EXPECT_EQ(child.exitCode, 0);
        EXPECT_EQ(child.texts(Log::Level::Error), Texts{c.message});
        EXPECT_TRUE(child.texts(Log::Level::Warning).empty());
        EXPECT_EQ(folderState(), before) << "nothing is written, nothing is left beside";
    }
}

// The defaults for a missing or empty file that cannot be written: one error
// naming the folder or the file and the system's reason, and what to do about
// that reason; the load stops there, and everything is as it was.
TEST_F(BadSettingsTest, DefaultsThatCannotBeWrittenAreAnErrorSayingWhereWhyAndWhatToDo) {
    enum class Limit { None, FullDisk, FileSize, FailingDisk };
    const std::string checkFolder = " Check that its folder exists, lets this user write and has room on its disk.";
    const struct {
        const char* what;
        void (*make)();
        Limit limit;
        std::string message;
    } cases[] = {
        {"an empty file on a full disk", [] { std::ofstream(kPath).flush(); }, Limit::FullDisk,
         " is empty and the default settings could not be written to it: \"data/config.json\" could not be written "
         "(No space left on device). Make room on its disk."},
        {"an empty file past the file-size limit", [] { std::ofstream(kPath).flush(); }, Limit::FileSize,
         " is empty and the default settings could not be written to it: \"data/config.json\" could not be written "
         "(File too large). The file-size limit the game runs under is too small for it: raise the limit (ulimit -f)."},
        // The folder is fine: the disk is not, and says so.
        {"an empty file on a disk that fails as it is written", [] { std::ofstream(kPath).flush(); },
         Limit::FailingDisk,
         " is empty and the default settings could not be written to it: \"data/config.json\" could not be written "
         "(Input/output error). " +
             orva::adviceFor(EIO)},
        {"a file where the folder \"data\" should be",
         [] {
             std::filesystem::remove("data");
             std::ofstream("data") << "not a folder";
         },
         Limit::None,
         " does not exist and the default settings could not be written: no file could be made in the folder "
         "\"data\" (Not a directory). A file is in place of the folder \"data\": move that file away, and the game "
         "makes the folder at its next start."},
        {"a link to a file where the folder \"data\" should be",
         [] {
             std::filesystem::remove("data");
             std::ofstream("elsewhere") << "not a folder";
             std::filesystem::create_symlink("elsewhere", "data");
         },
         Limit::None,
         " does not exist and the default settings could not be written: no file could be made in the folder "
         "\"data\" (Not a directory). A file is in place of the folder \"data\": move that file away, and the game "
         "makes the folder at its next start."},
        {"a folder \"data\" the player may not write to",
         [] { ASSERT_EQ(::chmod("data", 0555), 0); }, Limit::None,
         " does not exist and the default settings could not be written: no file could be made in the folder "
         "\"data\" (Permission denied)." + checkFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("data");
        std::filesystem::remove("elsewhere");
        std::filesystem::create_directory("data");
        c.make();
        const std::vector<std::string> before = folderState();
        const Limit limit = c.limit;

        const ChildOutcome child = runAsPlayer([limit] {
            const std::unique_ptr<FullDisk> full = limit == Limit::FullDisk ? std::make_unique<FullDisk>() : nullptr;
            const std::unique_ptr<FileSizeLimit> cap =
                limit == Limit::FileSize ? std::make_unique<FileSizeLimit>(0) : nullptr;
            const std::unique_ptr<FailingDisk> failing =
                limit == Limit::FailingDisk ? std::make_unique<FailingDisk>(EIO) : nullptr;
            Configuration settings;
            settings.load(kPath);
        });

        EXPECT_EQ(child.exitCode, 0);
        ASSERT_EQ(child.messages.size(), 1u) << "one message, and the load stops there";
        EXPECT_EQ(child.texts(Log::Level::Error), Texts{"Settings file \"data/config.json\"" + c.message});
        EXPECT_EQ(folderState(), before) << "no temporary file is left";
    }
}

// A link the player made is written through: the target gets the defaults, in
// its own folder, and the link stays.
TEST_F(BadSettingsTest, ASettingsFileThatIsALinkGetsTheDefaultsThroughItAndStaysALink) {
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "a link to an empty file" : "a link to nothing yet");
        std::filesystem::remove_all("data");
        std::filesystem::remove_all("saved");
        std::filesystem::create_directory("data");
        std::filesystem::create_directory("saved");
        if (targetExists) {
            scratch.write("saved/settings.json", "");
        }
        std::filesystem::create_symlink("../saved/settings.json", kPath);
        log.clear();

        Configuration settings;
        settings.load(kPath);

        EXPECT_TRUE(errors().empty());
        EXPECT_EQ(warnings().size(), targetExists ? 1u : 0u);
        EXPECT_EQ(settings.fps, 60.0);
        ASSERT_TRUE(std::filesystem::is_symlink(kPath));
        EXPECT_EQ(std::filesystem::read_symlink(kPath).string(), "../saved/settings.json");
        Json::Value written;
        ASSERT_TRUE(Json::Reader().parse(scratch.read("saved/settings.json"), written));
        EXPECT_EQ(written["title"].asString(), "Untitled");
        for (const char* folder : {"data", "saved"}) {
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
                      1)
                << folder;
        }
    }
}

// ---- The atomic write ----

TEST_F(BadSettingsTest, ASettingsWriteCutBeforeItsRenameLeavesTheOldFileWhole) {
    // The old file is empty, as a crash in an older, truncating writer left it,
    // so the load writes the defaults; the writer is stopped at its seam.
    scratch.write(kPath, "");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        orva::beforeAtomicRename = [](const std::string&) { std::_Exit(9); };
        Configuration c;
        c.load(kPath);
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9);
    EXPECT_EQ(scratch.read(kPath), "") << "the file is as it was: nothing was cut";

    // The next start finds it empty again, writes it whole and takes the
    // cut write's leftover away.
    Configuration c;
    c.load(kPath);
    Json::Value written;
    ASSERT_TRUE(Json::Reader().parse(scratch.read(kPath), written));
    EXPECT_EQ(written["fps"].asDouble(), 60.0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data"), std::filesystem::directory_iterator()), 1);

    // A settings file with content, that the player keeps to themselves,
    // rewritten and cut the same way.
    ASSERT_EQ(::chmod(kPath, 0600), 0);
    const std::string old = scratch.read(kPath);
    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        orva::beforeAtomicRename = [](const std::string&) { std::_Exit(9); };
        Configuration changed;
        changed.title = "Changed";
        changed.save(kPath);
        std::_Exit(0);
    }
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    ASSERT_EQ(WEXITSTATUS(status), 9);
    EXPECT_EQ(scratch.read(kPath), old);

    // Written whole at last, it is still the player's alone.
    Configuration changed;
    changed.title = "Changed";
    ASSERT_TRUE(changed.save(kPath));
    EXPECT_NE(scratch.read(kPath).find("Changed"), std::string::npos);
    struct stat mode {};
    ASSERT_EQ(::stat(kPath, &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data"), std::filesystem::directory_iterator()), 1);
}

// Two games started at once in a fresh folder both write the defaults: the
// first is held right before its rename while the second starts, and both
// start.
TEST_F(BadSettingsTest, TwoGamesStartedAtOnceInAFreshFolderBothGetTheDefaults) {
    const pid_t first = ::getpid();
    ChildOutcome second;
    orva::beforeAtomicRename = [&](const std::string&) {
        if (::getpid() == first) {
            second = runInChild([] {
                Configuration settings;
                settings.load(kPath);
                EXPECT_EQ(settings.fps, 60.0);
            });
        }
    };
    Configuration settings;
    settings.load(kPath);
    orva::beforeAtomicRename = nullptr;

    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(settings.fps, 60.0);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.texts(Log::Level::Error).empty()) << second.texts(Log::Level::Error).front();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data"), std::filesystem::directory_iterator()), 1);
}

// ---- Start-up ----

// Past the largest file this user may write (a limit set on the process), the
// write fails: the start ends with the reason and names the limit, nothing is
// left behind, and the limit's signal does not end the program first.
TEST(BadSettingsStartTest, AFileSizeLimitEndsTheStartWithTheReasonAndLeavesNothing) {
    ScratchDir dir;
    const ChildEnd end = runToTheEnd([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        Log::throwOnError = true;
        orva::initialize();
    });
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitCode, 1);
    EXPECT_EQ(end.standardError,
              "error: Settings file \"data/config.json\" does not exist and the default settings could not be written: "
              "\"data/config.json\" could not be written (File too large). The file-size limit the game runs under is "
              "too small for it: raise the limit (ulimit -f).\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("data")) {
        left.push_back(entry.path().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (Texts{"data/images", "data/screenshots"}));
}

TEST(BadSettingsStartTest, AWindowLargerThanTheMonitorIsFittedToItWithAWarning) {
    XServerTurn turn;
    const struct {
        const char* config;
        int width, height;
        const char* said; // after the key
    } cases[] = {
        {R"({"resolution": {"x": 100000, "y": 5000}})", 1920, 1080,
         "100000 x 5000 is larger than the monitor (1920 x 1080); it is cut to 1920 x 1080."},
        {R"({"resolution": {"x": 800, "y": 4000}})", 800, 1080,
         "800 x 4000 is larger than the monitor (1920 x 1080); it is cut to 800 x 1080."},
        // Full screen opens in the monitor's largest mode, which bounds the
        // asked size, and the message gives the size it opens at.
        {R"({"fullscreen": true, "resolution": {"x": 2147483647, "y": 2147483647}})", 1920, 1080,
         "2147483647 x 2147483647 is larger than the monitor's largest mode; full screen opens in it, at "
         "1920 x 1080."},
    };
    orva::cursorMode = GLFW_CURSOR_HIDDEN;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        ScratchDir dir;
        LogCapture log;
        dir.write(SettingsFileTest::kPath, c.config);
        orva::initialize();
        ASSERT_NE(orva::window, nullptr);
        int w = 0;
        int h = 0;
        glfwGetWindowSize(orva::window, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(log.texts(Log::Level::Warning), Texts{kNamed + "\"resolution\" " + c.said});
        EXPECT_TRUE(log.texts(Log::Level::Error).empty());
        orva::destruct();
    }
}

// The start-up reads the monitors present: the warning names the one used.
TEST(BadSettingsStartTest, AMonitorThatIsNotThereOpensTheWindowOnOneThatIsWithAWarning) {
    XServerTurn turn;
    orva::cursorMode = GLFW_CURSOR_HIDDEN;
    for (const char* monitor : {"7", "-3"}) {
        SCOPED_TRACE(monitor);
        ScratchDir dir;
        LogCapture log;
        dir.write(SettingsFileTest::kPath, std::string(R"({"monitor": )") + monitor + "}");
        orva::initialize();
        ASSERT_NE(orva::window, nullptr);
        EXPECT_EQ(orva::config.monitor, 0);
        EXPECT_EQ(log.texts(Log::Level::Warning),
                  Texts{kNamed + "\"monitor\" is " + monitor +
                        ", but only monitor 0 is connected; the window opens on monitor 0."});
        orva::destruct();
    }
}

TEST(BadSettingsStartTest, ARefusedResolutionOpensTheDefaultWindowWhenTheProgramGoesOn) {
    XServerTurn turn;
    ScratchDir dir;
    LogCapture log;
    dir.write(SettingsFileTest::kPath, R"({"resolution": {"x": -5, "y": -5}, "fps": 1e308})");
    orva::initialize();
    ASSERT_NE(orva::window, nullptr);
    int w = 0;
    int h = 0;
    glfwGetWindowSize(orva::window, &w, &h);
    EXPECT_EQ(w, 1728);
    EXPECT_EQ(h, 972);
    EXPECT_EQ(log.texts(Log::Level::Error).size(), 2u);
    EXPECT_EQ(orva::config.fps, 60.0);
    orva::destruct();
}

TEST(BadSettingsStartTest, ANegativeResolutionEndsTheStartNamingTheKeyBeforeGlfwSeesIt) {
    for (const char* config : {R"({"resolution": {"x": -5, "y": -5}})", R"({"resolution": {"x": -5, "y": 600}})"}) {
        SCOPED_TRACE(config);
        ScratchDir dir;
        dir.write(SettingsFileTest::kPath, config);
        EXPECT_EXIT(
            {
                Log::throwOnError = true;
                orva::initialize();
            },
            testing::ExitedWithCode(1),
            "Settings file \"data/config.json\", \"resolution\": \"[xy]\" must be a whole number from 0 to "
            "2147483647, not -5");
    }
}

TEST(BadSettingsDisplayTest, AMonitorThatIsNotThereIsAWarningNamingTheMonitorUsed) {
    LogCapture log;
    const struct {
        int configured, count, used;
        const char* warning; // null: none
    } cases[] = {
        {7, 2, 1, "\"monitor\" is 7, but the monitors connected are 0 to 1; the window opens on monitor 1."},
        {-3, 2, 0, "\"monitor\" is -3, but the monitors connected are 0 to 1; the window opens on monitor 0."},
        {7, 1, 0, "\"monitor\" is 7, but only monitor 0 is connected; the window opens on monitor 0."},
        {-2147483648, 1, 0,
         "\"monitor\" is -2147483648, but only monitor 0 is connected; the window opens on monitor 0."},
        {1, 2, 1, nullptr},
        {0, 1, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("monitor " + std::to_string(c.configured) + " of " + std::to_string(c.count));
        log.clear();
        EXPECT_EQ(orva::chooseMonitorIndex(c.configured, c.count, "data/config.json"), c.used);
        EXPECT_EQ(log.texts(Log::Level::Warning), c.warning != nullptr ? Texts{kNamed + c.warning} : Texts{});
    }
}

// ---- The loop ----

namespace {

class BadRateLoopTest : public GameWindowTest {
protected:
    LogCapture log;
    double savedFps = orva::config.fps;

    void TearDown() override {
        orva::config.fps = savedFps;
        GameWindowTest::TearDown();
    }
};

} // namespace

// A rate set in code, past the settings' checks, still leaves the loop
// stepping at least once a second, so a window close is always seen.
TEST_F(BadRateLoopTest, AWindowCloseIsHonouredWhateverRateTheLoopWasGiven) {
    for (const double fps : {1e-300, 1e308, 0.0, -1.0, 1.0}) {
        SCOPED_TRACE(fps);
        orva::config.fps = fps;
        game->isRunning = true;
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        game->runLoopPass();
        EXPECT_GE(orva::step.targetFrameDuration, 1.0 / Configuration::maxFps);
        EXPECT_LE(orva::step.targetFrameDuration, 1.0 / Configuration::minFps);

        glfwSetWindowShouldClose(window, GLFW_TRUE);
        const auto start = std::chrono::steady_clock::now();
        int passes = 0;
        while (game->isRunning && passes < 1000000 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            game->runLoopPass();
            ++passes;
        }
        // Within a second of the close at most; the bound only keeps a
        // broken loop from hanging the test.
        EXPECT_FALSE(game->isRunning);
    }
}

// ---- Screenshots ----

// A screenshot goes straight to data/screenshots: what became of data/images
// does not matter. One that cannot be written there is a warning naming the
// path, the reason and what to do, leaves no part of the file, and the game
// goes on.
TEST_F(BadRateLoopTest, AScreenshotDependsOnItsOwnFolderAloneAndAFailureIsAWarning) {
    ScratchDir scratch;
    const std::size_t roomy = SIZE_MAX;
    const struct {
        const char* what;
        void (*make)();
        rlim_t fileSizeLimit;
        std::size_t diskRoom;
        std::string reason; // empty: saved
        int openFails = 0;  // the error the shot's open fails with, before the system is asked
    } cases[] = {
        {"a file where the folder should be",
         [] {
             std::filesystem::remove("data/screenshots");
             orva::createFile("data/screenshots");
         },
         RLIM_INFINITY, roomy,
         "(Not a directory); a file is in place of the folder data/screenshots: move that file away, and the game "
         "makes the folder at its next start."},
        {"no folder", [] { std::filesystem::remove("data/screenshots"); }, RLIM_INFINITY, roomy,
         "(No such file or directory); check that data/screenshots is a folder you may write to."},
        {"a disk that fills part-way", [] {}, RLIM_INFINITY, 50,
         "(No space left on device); make room for it on the disk."},
        {"past the file-size limit", [] {}, 50, roomy,
         "(File too large); the file-size limit the game runs under is too small for it: raise the limit "
         "(ulimit -f)."},
        // The folder is fine: the game has no descriptor left.
        {"no descriptor left", [] {}, RLIM_INFINITY, roomy,
         "(Too many open files). " + orva::adviceFor(EMFILE), EMFILE},
        {"a file where the images folder should be",
         [] {
             std::filesystem::remove("data/images");
             orva::createFile("data/images");
         },
         RLIM_INFINITY, roomy, ""},
        {"no images folder", [] { std::filesystem::remove("data/images"); }, RLIM_INFINITY, roomy, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("data");
        std::filesystem::create_directories("data/screenshots");
        std::filesystem::create_directories("data/images");
        c.make();
        log.clear();
        orva::lastTimestamp = 4.0;
        Game::takeScreenshot(width, height);
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.fileSizeLimit != RLIM_INFINITY) {
                limit = std::make_unique<FileSizeLimit>(c.fileSizeLimit);
            }
            std::unique_ptr<FullDisk> full;
            if (c.diskRoom != roomy) {
                full = std::make_unique<FullDisk>(c.diskRoom);
            }
            const FailingOpen failing(c.openFails != 0 ? "data/screenshots/" : "", c.openFails);
            game->draw(nullptr);
        }

        EXPECT_TRUE(log.texts(Log::Level::Error).empty());
        std::vector<std::string> shots;
        if (std::filesystem::is_directory("data/screenshots")) {
            for (const auto& entry : std::filesystem::directory_iterator("data/screenshots")) {
                shots.push_back(entry.path().string());
            }
        }
        if (c.reason.empty()) {
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_EQ(shots[0].substr(shots[0].size() - 9), "_4000.png");
            EXPECT_EQ(log.texts(Log::Level::Info), Texts{"Screenshot \"" + shots[0] + "\" saved"});
            EXPECT_TRUE(log.texts(Log::Level::Warning).empty());
            continue;
        }
        EXPECT_TRUE(shots.empty()) << "no part of the file is left";
        EXPECT_TRUE(log.texts(Log::Level::Info).empty());
        const Texts warnings = log.texts(Log::Level::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("Screenshot not saved: \"data/screenshots/", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find("_4000.png\" could not be written"), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].substr(warnings[0].find(" could not be written ") + 22), c.reason) << warnings[0];

        // The game goes on: the next frame is drawn as ever.
        log.clear();
        game->draw(nullptr);
        EXPECT_TRUE(log.entries().empty());
    }
}
