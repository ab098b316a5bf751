// Files the engine reads whole (JSON, GLSL, meshes) when they are not what
// they should be: a device, a pipe, a folder, gigabytes, a file the player may
// not read, text that does not parse. Each is refused with a message naming the
// file, quickly, without reading what it need not; and the writers leave no
// file half written, keep a file's mode and write through a link.

#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/Log.h"

#include "ChildProcess.h"
#include "FailingFolderSync.h"
#include "FailingLocks.h"
#include "FailingOpen.h"
#include "FullDisk.h"
#include "HeapInUse.h"
#include "JsonText.h"
#include "LogCapture.h"
#include "ScratchDir.h"
#include "SpoiledFiles.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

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
        {&orva::jsonFile, "scenario.json", "1 MB allowed for a JSON file"},
        {&orva::shaderFile, "noise.glsl", "4 MB allowed for a shader file"},
        {&orva::meshFile, "tower.obj", "64 MB allowed for a mesh file"},
        {&orva::imageFile, "uiPanel.png", "64 MB allowed for a picture"},
        {&orva::fontFile, "face.ttf", "32 MB allowed for a font file"},
        {&orva::soundFile, "bgm.ogg", "128 MB allowed for a sound file"},
    };
    for (const auto& k : kinds) {
        for (const SpoiledFile& s : spoiledFiles()) {
            SCOPED_TRACE(std::string(k.name) + " as " + s.what);
            ScratchDir scratch;
            LogCapture log;
            s.make(k.name);
            const auto start = std::chrono::steady_clock::now();

            EXPECT_EQ(orva::readFile(k.name, *k.kind), "");

            // Nothing waited on the pipe, nothing read the hole.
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

    // A byte past a cap of whole mebibytes would read as the cap itself when
    // rounded: both are given in bytes.
    log.clear();
    makeSparseFile("tower.obj", (off_t{64} << 20) + 1);
    EXPECT_EQ(orva::readFile("tower.obj", orva::meshFile), "");
    EXPECT_EQ(log.texts(Log::Level::Error),
              Texts{"File \"tower.obj\" is 67108865 bytes, more than the 67108864 bytes allowed for a mesh file; it "
                    "was not read."});
}

// There, but not the player's to read: refused with the system's reason, and
// never taken for a file that is missing (which would be replaced).
TEST(BadFileTest, AFileThePlayerMayNotReadIsRefusedWithTheReasonAndIsNotMissing) {
    for (const UnreadableFile& u : unreadableFiles()) {
        if (u.needsRoot && !runningAsRoot()) {
            continue;
        }
        SCOPED_TRACE(u.what);
        ScratchDir scratch;
        u.make("f.json", "{}");
        const ChildOutcome child = runAsPlayer([] {
            const orva::FileRead read = orva::readRegularFile("f.json", orva::jsonFile);
            EXPECT_FALSE(read.ok);
            EXPECT_FALSE(read.opened);
            EXPECT_FALSE(read.missing());
            EXPECT_TRUE(read.denied());
            EXPECT_EQ(read.error, EACCES);
            EXPECT_EQ(orva::readFile("f.json"), "");
        });
        EXPECT_EQ(child.exitCode, 0);
        EXPECT_EQ(child.texts(Log::Level::Error), Texts{"File \"f.json\" " + std::string(unreadableProblem)});
    }

    // Missing: the file, or the folder it would be in (a file stands there).
    ScratchDir scratch;
    scratch.write("data", "a file, not a folder");
    const struct {
        const char* path;
        const char* problem;
    } missing[] = {
        {"missing.json", "could not be opened for reading (No such file or directory)."},
        {"data/config.json", "could not be opened for reading (Not a directory)."},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(m.path);
        const orva::FileRead read = orva::readRegularFile(m.path, orva::jsonFile);
        EXPECT_TRUE(read.missing());
        EXPECT_FALSE(read.denied());
        EXPECT_EQ(read.problem, m.problem);
    }
}

// There, but nothing that can even be opened: said for what it is, never
// taken for a file that is missing, nor for one the player may not read.
TEST(BadFileTest, ASocketOrALinkLoopIsRefusedForWhatItIs) {
    for (const SpoiledFile& u : unopenableFiles()) {
        SCOPED_TRACE(u.what);
        ScratchDir scratch;
        LogCapture log;
        u.make("f.json");
        const orva::FileRead read = orva::readRegularFile("f.json", orva::jsonFile);
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.opened);
        EXPECT_FALSE(read.missing());
        EXPECT_FALSE(read.denied());
        EXPECT_EQ(read.problem, u.problem);
        EXPECT_EQ(orva::readFile("f.json"), "");
        EXPECT_EQ(log.texts(Log::Level::Error), Texts{"File \"f.json\" " + std::string(u.problem)});
    }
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
    const std::string nul(1, '\0');
    const std::string nulAfter = "a NUL byte follows the JSON value; a file holds one value.";
    const std::string nulWithin =
        "a NUL byte stands in the JSON text; JSON allows one only in a string, written \\u0000.";
    const auto bare = [](const std::string& what, const std::string& escaped) {
        return "a string holds a bare " + what + "; write it as " + escaped + ", as JSON requires.";
    };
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
         "line 2, column 1000: lists and objects nest deeper than the 1,000 levels allowed for a JSON file."},
        // Read strictly: a key given twice (the last would silently win), a
        // trailing comma, text after the one value.
        {"a key given twice", "{\"fps\": 60,\n \"fps\": 30}",
         "line 2, column 2: the key \"fps\" is given twice in one object; give it once."},
        {"a key given twice deeper down", "{\"a\": {\"b\": 1, \"c\": {}, \"b\": 2}}",
         "line 1, column 25: the key \"b\" is given twice in one object; give it once."},
        {"a trailing comma", "[1, 2,]", "line 1, column 7: Syntax error: value, object or array expected."},
        {"text after the value", "{\"a\": 1} 2", "line 1, column 10: more text follows the JSON value; a file holds one value."},
        {"a comment left open after the value", "{\"a\": 1} /* 2", "line 1, column 10: more text follows the JSON value; a file holds one value."},
        // An editor's byte order mark is no column of the text.
        {"a byte order mark", "\xEF\xBB\xBF{\n\"a\" 1}", "line 2, column 5: Missing ':' after object member name."},
        // The parser alone would take a NUL for the end of the text and pass
        // over whatever follows it.
        {"a NUL after the value", "{\"a\": 1}" + nul, "line 1, column 9: " + nulAfter},
        {"a NUL and text after the value", "{\"a\": 1}\n" + nul + "garbage", "line 2, column 1: " + nulAfter},
        {"a NUL in a comment after the value", "{\"a\": 1} // ok" + nul + "\n2", "line 1, column 15: " + nulAfter},
        {"a NUL between tokens", "{\"a\":" + nul + " 1}", "line 1, column 6: " + nulWithin},
        {"a NUL in a number", "{\"a\": 1" + nul + "2}", "line 1, column 8: " + nulWithin},
        // Between two letters a NUL splits a word, which has not ended, nor has the value.
        {"a NUL in a word", "{\"fullscreen\": fal" + nul + "se}", "line 1, column 19: " + nulWithin},
        {"a NUL in a word at the top", "fal" + nul + "se", "line 1, column 4: " + nulWithin},
        {"a NUL in a number at the top", "12" + nul + "34", "line 1, column 3: " + nulWithin},
        {"NUL bytes in a number at the top", "12" + nul + nul + "34", "line 1, column 3: " + nulWithin},
        {"a NUL after a number at the top", "12" + nul, "line 1, column 3: " + nulAfter},
        {"a NUL after a one-digit number", "1" + nul, "line 1, column 2: " + nulAfter},
        {"a NUL after a word and a space", "true " + nul + "x", "line 1, column 6: " + nulAfter},
        {"a NUL in a comment within the value", "[1, /* " + nul + " */ 2]", "line 1, column 8: " + nulWithin},
        // An inner list that ends is not the end of the value.
        {"a NUL after an inner list", "[[1]" + nul + "]", "line 1, column 5: " + nulWithin},
        // A CR LF is one line end, as the parser counts it.
        {"a NUL after windows line ends", "[1,\r\n2,\r\n" + nul + "3]", "line 3, column 1: " + nulWithin},
        {"a NUL after a lone carriage return", "[1,\r" + nul + "2]", "line 2, column 1: " + nulWithin},
        // Too short to be in UTF-16, or not of its pattern: a NUL in UTF-8.
        {"a NUL between brackets", "[" + nul + "]", "line 1, column 2: " + nulWithin},
        {"a NUL between brackets and a space", "[" + nul + "] ", "line 1, column 2: " + nulWithin},
        // Four-byte units that begin as UTF-32's, then one past Unicode: binary junk.
        {"NUL bytes and a unit past Unicode", "{" + nul + nul + nul + "a" + nul + nul + nul + "\xff\xff\xff\xff",
         "line 1, column 2: " + nulWithin},
        {"only NUL bytes", std::string(64, '\0'), "line 1, column 1: " + nulWithin},
        {"a fault before the NUL", "{\"a\" 1}" + nul, "line 1, column 6: Missing ':' after object member name."},
        // JSON writes control characters in a string escaped.
        {"a NUL in a string", "{\"a\": \"b" + nul + "c\"}", "line 1, column 9: " + bare("NUL byte", "\\u0000")},
        {"a tab in a key", "{\"a\tb\": 1}", "line 1, column 4: " + bare("tab", "\\t")},
        {"a line end in a string", "[\"two\nlines\"]", "line 1, column 6: " + bare("line end", "\\n")},
        {"an escape before a control character", "[\"\\\x01\"]",
         "line 1, column 4: a string holds the bare control character 0x01; write it as \\u0001, as JSON requires."},
        {"the last control character", "[\"\x1f\"]",
         "line 1, column 3: a string holds the bare control character 0x1f; write it as \\u001f, as JSON requires."},
        {"a string holding a tab after the value", "{}\"\t\"",
         "line 1, column 3: more text follows the JSON value; a file holds one value."},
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

// Read as UTF-8, an editor's UTF-16 or UTF-32 is NUL bytes or a syntax
// error, neither of which says what to do; the encoding is named instead.
TEST(BadFileTest, AJsonFileInUtf16OrUtf32IsNamedAndAskedForInUtf8) {
    const std::u32string title = U"{\"title\": \"Zo\u00EB\"}\n";
    // The shortest text told without a mark: two units.
    const std::u32string shortest = U"[]";
    // Characters past ASCII among the first units are passed over.
    const std::u32string wide = U"[\"\u65E5\u672C\"]";
    // Only the first character must be ASCII.
    const std::u32string wideSecond = U"\"\u00E9\"";
    const struct {
        const std::u32string& text;
        int unitBytes;
        bool bigEndian;
        const char* encoding;
    } cases[] = {
        {title, 2, false, "UTF-16 (little-endian)"},
        {title, 2, true, "UTF-16 (big-endian)"},
        {title, 4, false, "UTF-32 (little-endian)"},
        {title, 4, true, "UTF-32 (big-endian)"},
        {shortest, 2, false, "UTF-16 (little-endian)"},
        {shortest, 4, true, "UTF-32 (big-endian)"},
        {wide, 2, true, "UTF-16 (big-endian)"},
        {wide, 4, false, "UTF-32 (little-endian)"},
        {wideSecond, 2, false, "UTF-16 (little-endian)"},
        {wideSecond, 2, true, "UTF-16 (big-endian)"},
    };
    for (const auto& c : cases) {
        for (const bool withMark : {true, false}) {
            SCOPED_TRACE(std::string(c.encoding) + (withMark ? " with" : " without") + " a byte order mark");
            ScratchDir scratch;
            LogCapture log;
            scratch.write("f.json", wideText(c.text, c.unitBytes, c.bigEndian, withMark));
            Json::Value root(42);

            EXPECT_FALSE(orva::readJsonFile("f.json", root, "Fix it."));

            EXPECT_TRUE(root.isNull());
            EXPECT_EQ(log.texts(Log::Level::Error),
                      Texts{"JSON file \"f.json\" is in " + std::string(c.encoding) +
                            ", not UTF-8; save it as UTF-8. Fix it."});
        }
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
    EXPECT_EQ(log.texts(Log::Level::Error),
              Texts{"File \"missing.json\" could not be opened for reading (No such file or directory)."});
}

// A file that cannot be opened for a reason of the process or the system is
// not to blame: the advice is about that reason, never the caller's advice
// for a wrong file, and a reader with no advice of its own gives it too.
TEST(BadFileTest, AFileThatCannotBeOpenedForTheSystemsReasonGetsAdviceAboutThatReason) {
    const std::string mine = "Delete it.";
    const struct {
        int error;
        std::string advice;
    } cases[] = {
        {EMFILE, "The program has too many files open: raise its limit on open files (ulimit -n) and start it again."},
        {ENFILE, "The system has too many files open: close other programs, or raise the system's limit "
                 "(fs.file-max), and try again."},
        {ENOMEM, "The system is short of memory: close other programs and try again."},
        {ENOBUFS, "The system is short of memory: close other programs and try again."},
        {EIO, "The disk it is on reported an error: check the disk, then try again."},
        // The file's own causes keep the caller's advice.
        {EACCES, mine},
        {ENOENT, mine},
        {0, mine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        EXPECT_EQ(orva::adviceFor(c.error, mine), c.advice);
        EXPECT_EQ(orva::adviceFor(c.error), c.advice == mine ? "" : c.advice);
        if (c.error == 0) {
            continue;
        }
        ScratchDir scratch;
        LogCapture log;
        scratch.write("f.json", "{}");
        Json::Value root;
        {
            const FailingOpen failing("f.json", c.error);
            EXPECT_FALSE(orva::readJsonFile("f.json", root, mine));
            EXPECT_EQ(orva::readFile("f.json"), "");
            EXPECT_EQ(failing.refused(), 2);
        }
        const std::string problem =
            "File \"f.json\" could not be opened for reading (" + std::string(std::strerror(c.error)) + ").";
        EXPECT_EQ(log.texts(Log::Level::Error),
                  (Texts{problem + " " + c.advice, c.advice == mine ? problem : problem + " " + c.advice}));
    }

    // Whatever is there: the cause is the system's, not what kind of file it is.
    ScratchDir scratch;
    LogCapture log;
    makeFifo("pipe.json");
    {
        const FailingOpen failing("pipe.json", EMFILE);
        EXPECT_EQ(orva::readFile("pipe.json"), "");
    }
    EXPECT_EQ(log.texts(Log::Level::Error),
              Texts{"File \"pipe.json\" could not be opened for reading (Too many open files). " +
                    orva::adviceFor(EMFILE)});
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
    // Control characters in a string are written escaped.
    const std::string text = "// the tuning\n{\"a\": [1, 2], /* b */ \"b\": {\"c\": \"d\"}, \"c\": {\"c\": 3},\n"
                             "\"d\": \"tab\\there\\u0000\"} // end\n";
    // As an editor may write it, with a byte order mark first.
    for (const std::string& start : {std::string(), std::string("\xEF\xBB\xBF")}) {
        SCOPED_TRACE(start.empty() ? "plain" : "with a byte order mark");
        ScratchDir scratch;
        LogCapture log;
        scratch.write("f.json", start + text);
        Json::Value root;
        ASSERT_TRUE(orva::readJsonFile("f.json", root));
        EXPECT_EQ(root.getMemberNames(), (Texts{"a", "b", "c", "d"}));
        EXPECT_EQ(root["a"][1].asInt(), 2);
        EXPECT_EQ(root["b"]["c"].asString(), "d");
        EXPECT_EQ(root["c"]["c"].asInt(), 3) << "a key may be given again in another object";
        EXPECT_EQ(root["d"].asString(), std::string("tab\there\0", 9));
        EXPECT_TRUE(log.texts(Log::Level::Error).empty());
    }
}

namespace {

// "[0,0,...]" of the given number of values, the list included.
std::string listOfValues(std::size_t values) {
    std::string text = "[";
    for (std::size_t i = 1; i < values; ++i) {
        text += i > 1 ? ",0" : "0";
    }
    return text + "]";
}

} // namespace

// What a parsed file takes grows with the values it holds, to some 60 times
// its bytes: their number is bounded before anything is built.
TEST(BadFileTest, AJsonFileOfMoreValuesThanAllowedIsRefusedUnparsed) {
    const std::size_t limit = orva::maxJsonValues;
    std::string members;
    for (std::size_t i = 1; i < limit; ++i) {
        members += (i > 1 ? "," : "") + ("\"" + std::to_string(i) + "\":0");
    }
    // Brackets, commas and colons in strings and comments are no values.
    const std::string quoted = R"(["[{,:}]", /* [0,{}] */ "\"[", // ,[
)";
    const struct {
        const char* what;
        std::string text;
        bool read;
    } cases[] = {
        {"a list at the limit", listOfValues(limit), true},
        {"a list one past it", listOfValues(limit + 1), false},
        // The keys are part of their members.
        {"an object at the limit", "{" + members + "}", true},
        {"an object one past it", "{" + members + ",\"k\":[]}", false},
        {"strings and comments holding brackets", quoted + listOfValues(limit - 2).substr(1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        LogCapture log;
        scratch.write("f.json", c.text);
        Json::Value root;
        EXPECT_EQ(orva::readJsonFile("f.json", root, "Fix it."), c.read);
        if (c.read) {
            EXPECT_TRUE(log.texts(Log::Level::Error).empty());
            continue;
        }
        EXPECT_TRUE(root.isNull());
        EXPECT_EQ(log.texts(Log::Level::Error),
                  Texts{"JSON file \"f.json\" holds 20,001 values, more than the 20,000 allowed for a JSON file; it "
                        "was not read. Fix it."});
    }
}

namespace {

// Lists or objects (each {"k": ...}) nested the given number of levels deep
// round the innermost value.
std::string nested(std::size_t levels, bool objects, const std::string& innermost) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) {
        text += objects ? "{\"k\":" : "[";
    }
    return text + innermost + std::string(levels, objects ? '}' : ']');
}

} // namespace

// The parser counts every value on the way down, the innermost included; the
// limit is on lists and objects, as the README gives it, and whatever passes it
// is refused with its line and column, never by the parser's own complaint.
TEST(BadFileTest, AJsonFileNestedToTheLimitIsReadAndOneLevelDeeperIsRefusedWhereItPassesIt) {
    const std::string tooDeep =
        "JSON file \"f.json\" does not parse: line 1, column %: lists and objects nest deeper than the 1,000 "
        "levels allowed for a JSON file. Fix it.";
    const struct {
        const char* what;
        std::size_t levels; // round the innermost value
        bool objects;
        const char* innermost;
        int refusedAt; // the column of the 1,001st level; 0: read
    } cases[] = {
        {"999 lists round a number", 999, false, "7", 0},
        {"1,000 lists round a number", 1000, false, "7", 0},
        {"1,000 objects round a number", 1000, true, "7", 0},
        {"1,000 lists, the innermost empty", 999, false, "[]", 0},
        {"1,001 lists round a number", 1001, false, "7", 1001},
        {"1,001 lists, the innermost empty", 1000, false, "[]", 1001},
        {"1,001 objects round a number", 1001, true, "7", 5001},
        {"1,000 objects round an empty list", 1000, true, "[]", 5001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        LogCapture log;
        scratch.write("f.json", nested(c.levels, c.objects, c.innermost));
        Json::Value root;
        EXPECT_EQ(orva::readJsonFile("f.json", root, "Fix it."), c.refusedAt == 0);
        if (c.refusedAt != 0) {
            std::string expected = tooDeep;
            expected.replace(expected.find('%'), 1, std::to_string(c.refusedAt));
            EXPECT_EQ(log.texts(Log::Level::Error), Texts{expected});
            EXPECT_TRUE(root.isNull());
            continue;
        }
        EXPECT_TRUE(log.texts(Log::Level::Error).empty());
        // Every level is there, round the innermost value.
        const Json::Value* value = &root;
        for (std::size_t level = 0; level < c.levels; ++level) {
            ASSERT_EQ(value->size(), 1u) << "level " << level;
            value = c.objects ? &(*value)["k"] : &(*value)[0];
        }
        EXPECT_EQ(*value, parseJson(c.innermost));
    }
}

// At both limits, of the costliest shape (objects of objects, a short key
// each) with the rest of the bytes in one string, a tree takes some 5 MB.
TEST(BadFileTest, TheTreeOfAJsonFileAtItsLimitsStaysWithinItsBound) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator keeps its own count";
#endif
    std::string text = "{";
    for (std::size_t i = 1; i < orva::maxJsonValues - 1; ++i) {
        text += "\"" + std::to_string(i) + "\":{},";
    }
    text += "\"s\":\"";
    text += std::string(orva::jsonFile.maxBytes - text.size() - 2, 'x') + "\"}";
    ASSERT_EQ(text.size(), orva::jsonFile.maxBytes);
    ScratchDir scratch;
    scratch.write("f.json", text);
    text.clear();
    text.shrink_to_fit();

    const std::size_t before = heapInUse();
    Json::Value root;
    ASSERT_TRUE(orva::readJsonFile("f.json", root));
    const std::size_t held = heapInUse() - before;
    EXPECT_EQ(root.size(), orva::maxJsonValues - 1);
    EXPECT_GT(held, std::size_t{3} << 20);
    EXPECT_LT(held, std::size_t{6} << 20);
}

// ---- Atomic writes ----

namespace {

// A write of content to path by a process of its own, ended at the seam with
// exit status 7, as a crash would end it: the name of its temporary file says
// it is gone.
struct CutWrite {
    pid_t writer; // -1 when the process could not be made
    pid_t waited; // what waiting for it gave
    int status;   // as waitpid gives it
};

CutWrite writeCutBeforeItsRename(const std::string& path, const std::string& content) {
    CutWrite cut{::fork(), -1, 0};
    if (cut.writer == 0) {
        orva::beforeAtomicRename = [](const std::string&) { std::_Exit(7); };
        orva::writeFileAtomically(path, content);
        std::_Exit(0);
    }
    if (cut.writer > 0) {
        cut.waited = ::waitpid(cut.writer, &cut.status, 0);
    }
    return cut;
}

// A live writer in another process: a child holds the file's lock (taken
// here, and kept through the descriptor it inherits) until this ends it.
class HeldByAnotherProcess {
public:
    explicit HeldByAnotherProcess(const std::string& path) {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(descriptor, 0) << path;
        EXPECT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0) << path;
        holder = ::fork();
        if (holder == 0) {
            for (;;) {
                ::pause();
            }
        }
        EXPECT_GT(holder, 0);
        ::close(descriptor);
    }
    ~HeldByAnotherProcess() {
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
    }
    HeldByAnotherProcess(const HeldByAnotherProcess&) = delete;
    HeldByAnotherProcess& operator=(const HeldByAnotherProcess&) = delete;

private:
    pid_t holder = -1;
};

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct stat statusOf(const std::string& path, bool followLink = true) {
    struct stat status {};
    EXPECT_EQ(followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Sets the umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : saved(::umask(mask)) {}
    ~Umask() { ::umask(saved); }

private:
    mode_t saved;
};

} // namespace

// A player's choice of mode (and owner) survives a rewrite; a new file gets
// what the umask allows, as any file the player makes.
TEST(BadFileTest, AnAtomicWriteKeepsTheReplacedFilesModeAndLeavesNothingBeside) {
    const struct {
        const char* what;
        int oldMode; // -1: no file yet
        mode_t umask;
        mode_t mode;
        bool playersFile; // owned by the player, rewritten by root
    } cases[] = {
        {"a file of mode 0600", 0600, 022, 0600, false},
        {"a file of mode 0640", 0640, 077, 0640, false},
        {"a read-only file", 0444, 022, 0444, false},
        {"a new file under the umask 022", -1, 022, 0644, false},
        {"a new file under the umask 027", -1, 027, 0640, false},
        {"the player's file, rewritten by root", 0600, 022, 0600, true},
    };
    for (const auto& c : cases) {
        if (c.playersFile && !runningAsRoot()) {
            continue;
        }
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        std::filesystem::create_directory("data");
        if (c.oldMode >= 0) {
            scratch.write("data/config.json", "old");
            ASSERT_EQ(::chmod("data/config.json", static_cast<mode_t>(c.oldMode)), 0);
        }
        if (c.playersFile) {
            ASSERT_EQ(::chown("data/config.json", playerUser(), playerGroup()), 0);
        }
        const Umask mask(c.umask);
        std::string problem;

        ASSERT_TRUE(orva::writeFileAtomically("data/config.json", "new content", &problem)) << problem;

        EXPECT_EQ(scratch.read("data/config.json"), "new content");
        EXPECT_EQ(namesIn("data"), Texts{"config.json"});
        const struct stat written = statusOf("data/config.json");
        EXPECT_EQ(written.st_mode & 07777, c.mode);
        EXPECT_EQ(written.st_uid, c.playersFile ? playerUser() : ::geteuid());
    }
}

// The player's link stays a link: its target gets the content, in the
// target's own folder, whether it held a file, nothing yet, or another link.
TEST(BadFileTest, AnAtomicWriteGoesThroughALinkToItsTargetAndTheLinkStays) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // link, what it holds
        const char* target;
        bool targetExists;
    } cases[] = {
        {"a relative link", {{"data/config.json", "../saved/settings.json"}}, "saved/settings.json", true},
        {"a link to nothing yet", {{"data/config.json", "../saved/settings.json"}}, "saved/settings.json", false},
        {"a chain of two links",
         {{"data/config.json", "../saved/link.json"}, {"saved/link.json", "deeper/settings.json"}},
         "saved/deeper/settings.json", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        std::filesystem::create_directories("data");
        std::filesystem::create_directories("saved/deeper");
        if (c.targetExists) {
            scratch.write(c.target, "old");
            ASSERT_EQ(::chmod(c.target, 0600), 0);
        }
        for (const auto& [link, holds] : c.links) {
            std::filesystem::create_symlink(holds, link);
        }
        std::string problem;

        ASSERT_TRUE(orva::writeFileAtomically("data/config.json", "new content", &problem)) << problem;

        for (const auto& [link, holds] : c.links) {
            EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
            EXPECT_EQ(std::filesystem::read_symlink(link).string(), holds);
        }
        EXPECT_EQ(scratch.read(c.target), "new content");
        EXPECT_EQ(statusOf(c.target).st_mode & 07777, c.targetExists ? 0600u : 0666u & ~currentUmask());
        EXPECT_EQ(namesIn("data"), Texts{"config.json"});
        const std::string targetFolder = std::filesystem::path(c.target).parent_path().string();
        for (const std::string& name : namesIn(targetFolder)) {
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        }
    }

    // A link that leads round in a circle leads to no file: nothing is written.
    ScratchDir scratch;
    std::filesystem::create_directory("data");
    std::filesystem::create_symlink("config.json", "data/config.json");
    std::string problem;
    EXPECT_FALSE(orva::writeFileAtomically("data/config.json", "x", &problem));
    EXPECT_EQ(problem, "\"data/config.json\" does not lead to a file (Too many levels of symbolic links)");
    EXPECT_EQ(namesIn("data"), Texts{"config.json"});
}

TEST(BadFileTest, AWriteCutBetweenTheTemporaryFileAndTheRenameLeavesTheOldFileWhole) {
    ScratchDir scratch;
    const std::string old = "{\n\t\"fps\" : 30.0\n}";
    scratch.write("data/config.json", old);
    const std::string next(100000, 'x');

    // A real end of the process at the seam, as a crash or a power cut would be.
    const CutWrite cut = writeCutBeforeItsRename("data/config.json", next);
    ASSERT_GE(cut.writer, 0);
    ASSERT_EQ(cut.waited, cut.writer);
    ASSERT_TRUE(WIFEXITED(cut.status));
    ASSERT_EQ(WEXITSTATUS(cut.status), 7) << "the writer reached the seam";

    EXPECT_EQ(scratch.read("data/config.json"), old);
    // The new content waits whole in the temporary file, in the same folder,
    // named after the file and its writer.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator("data")) {
        left.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(left.size(), 2u);
    const std::string temporary = left[0] == "config.json" ? left[1] : left[0];
    const std::string gone = std::to_string(cut.writer);
    EXPECT_EQ(temporary.rfind(".config.json.tmp-" + gone + "-", 0), 0u) << temporary;
    EXPECT_EQ(temporary.size(), std::string(".config.json.tmp--XXXXXX").size() + gone.size()) << temporary;
    EXPECT_EQ(scratch.read("data/" + temporary), next);

    // The next write takes the leftover away, and with it every regular file
    // of its own name pattern that no writer holds locked, whatever process
    // id its name gives: a reused one (this live process's own) or one of
    // another process namespace. A file a live writer holds is kept, as is
    // whatever only looks alike.
    const std::string running = std::to_string(::getpid());
    const struct {
        std::string name;
        bool held; // locked by a writer in another process
        bool kept;
    } leftovers[] = {
        {".config.json.tmp-" + running + "-abcdef", false, false},
        {".config.json.tmp-999999999-abcdef", false, false},
        {".config.json.tmp-" + running + "-held01", true, true},
        {".config.json.tmp-" + gone + "-held02", true, true},
        {".config.json.tmp-999999999-held03", true, true},
        {".config.json.tmp-abcdef", false, true},
        {".config.json.tmp-" + gone + "-abcdefg", false, true},
        {".config.json.tmp-" + gone + "+abcdef", false, true},
        {".config.json.tmp-x" + gone + "-abcdef", false, true},
        {".config.json.tmp-0-abcdef", false, true},
        {".other.json.tmp-" + gone + "-abcdef", false, true},
        {"config.json.tmp-" + gone + "-abcdef", false, true},
    };
    std::vector<std::unique_ptr<HeldByAnotherProcess>> writers;
    Texts expected = {"config.json"};
    for (const auto& leftover : leftovers) {
        scratch.write("data/" + leftover.name, "someone else's");
        if (leftover.held) {
            writers.push_back(std::make_unique<HeldByAnotherProcess>("data/" + leftover.name));
        }
        if (leftover.kept) {
            expected.push_back(leftover.name);
        }
    }
    const std::string folder = ".config.json.tmp-" + gone + "-folder";
    std::filesystem::create_directory("data/" + folder);
    expected.push_back(folder);
    ASSERT_TRUE(orva::writeFileAtomically("data/config.json", "next"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn("data"), expected);
    EXPECT_EQ(scratch.read("data/config.json"), "next");
    for (const auto& leftover : leftovers) {
        if (leftover.held) {
            EXPECT_EQ(scratch.read("data/" + leftover.name), "someone else's") << leftover.name;
        }
    }

    // Once its writer lets go, a held file is a leftover like any other.
    writers.clear();
    ASSERT_TRUE(orva::writeFileAtomically("data/config.json", "last"));
    for (const auto& leftover : leftovers) {
        EXPECT_EQ(scratch.exists("data/" + leftover.name), leftover.kept && !leftover.held) << leftover.name;
    }
}

// The sweep is made where the file is written: beside a link's target. It
// takes away what a crash left there, but never follows or removes a link the
// player put there, whatever its name.
TEST(BadFileTest, LeftoversBesideALinksTargetAreSweptButNoLinkIsFollowed) {
    ScratchDir scratch;
    std::filesystem::create_directories("data");
    std::filesystem::create_directories("saved");
    scratch.write("saved/settings.json", "old");
    scratch.write("mine.txt", "the player's own");
    std::filesystem::create_symlink("../saved/settings.json", "data/config.json");
    const CutWrite cut = writeCutBeforeItsRename("data/config.json", "cut");
    EXPECT_EQ(cut.waited, cut.writer);
    EXPECT_TRUE(WIFEXITED(cut.status) && WEXITSTATUS(cut.status) == 7);
    ASSERT_EQ(namesIn("saved").size(), 2u) << "the cut write's leftover is beside the target";
    // A link of a leftover's name, to the player's file and to a folder.
    const std::string links = ".settings.json.tmp-" + std::to_string(cut.writer);
    std::filesystem::create_symlink("../mine.txt", "saved/" + links + "-linked");
    std::filesystem::create_directory("saved/inside");
    std::filesystem::create_directory_symlink("inside", "saved/" + links + "-folder");
    // A second name of the player's file is no leftover either: a writer's
    // temporary file has one name.
    std::filesystem::create_hard_link("mine.txt", "saved/" + links + "-second");

    std::string problem;
    ASSERT_TRUE(orva::writeFileAtomically("data/config.json", "new content", &problem)) << problem;

    EXPECT_EQ(namesIn("saved"),
              (Texts{links + "-folder", links + "-linked", links + "-second", "inside", "settings.json"}));
    EXPECT_TRUE(std::filesystem::is_symlink("saved/" + links + "-linked"));
    EXPECT_EQ(scratch.read("mine.txt"), "the player's own");
    EXPECT_EQ(std::filesystem::hard_link_count("mine.txt"), 2u);
    EXPECT_TRUE(std::filesystem::is_directory("saved/inside"));
    EXPECT_EQ(scratch.read("saved/settings.json"), "new content");
    EXPECT_EQ(namesIn("data"), Texts{"config.json"});
}

// Two games started at once in a fresh folder both write the defaults: the
// second's sweep must not take the first's temporary file from under it. The
// first is held at its seam while the second writes the file whole.
TEST(BadFileTest, TwoWritersOfOneFileAtOnceBothWriteItWhole) {
    ScratchDir scratch;
    std::filesystem::create_directory("data");
    const pid_t first = ::getpid();
    ChildOutcome second;
    orva::beforeAtomicRename = [&](const std::string&) {
        if (::getpid() == first) {
            second = runInChild([] {
                std::string problem;
                EXPECT_TRUE(orva::writeFileAtomically("data/config.json", "second", &problem)) << problem;
            });
        }
    };
    std::string problem;
    EXPECT_TRUE(orva::writeFileAtomically("data/config.json", "first", &problem)) << problem;
    orva::beforeAtomicRename = nullptr;

    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(scratch.read("data/config.json"), "first") << "renamed last";
    EXPECT_EQ(namesIn("data"), Texts{"config.json"});
}

// The writer's temporary file is made before it can be locked: a sweep that
// takes it in between (another game starting, in a process of its own) costs
// the writer nothing, for it checks its file is still there once it holds
// the lock, and makes another when it is not.
TEST(BadFileTest, ASweepBetweenATemporaryFilesMakingAndItsLockCostsTheWriterNothing) {
    ScratchDir scratch;
    std::filesystem::create_directory("data");
    const pid_t first = ::getpid();
    std::vector<std::string> made;
    ChildOutcome second;
    orva::beforeTemporaryLocked = [&](const std::string& temporary) {
        if (::getpid() != first) {
            return;
        }
        made.push_back(temporary);
        if (made.size() == 1) {
            second = runInChild([] {
                std::string problem;
                EXPECT_TRUE(orva::writeFileAtomically("data/config.json", "second", &problem)) << problem;
            });
        }
    };
    std::string problem;
    EXPECT_TRUE(orva::writeFileAtomically("data/config.json", "first", &problem)) << problem;
    orva::beforeTemporaryLocked = nullptr;

    EXPECT_EQ(second.exitCode, 0);
    ASSERT_EQ(made.size(), 2u) << "the swept file was made again";
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(scratch.read("data/config.json"), "first") << "renamed last";
    EXPECT_EQ(namesIn("data"), Texts{"config.json"});
}

// A temporary file that another process holds locked the moment it is made
// (a sweep would remove it, but one that only holds it never does) is given
// up and removed; a writer that never gets one of its own fails, leaving none.
TEST(BadFileTest, AWriterWhoseTemporaryFilesAreAllHeldGivesUpAndLeavesNoneBehind) {
    ScratchDir scratch;
    scratch.write("data/config.json", "old");
    std::vector<std::unique_ptr<HeldByAnotherProcess>> holders;
    orva::beforeTemporaryLocked = [&](const std::string& temporary) {
        holders.push_back(std::make_unique<HeldByAnotherProcess>(temporary));
    };
    std::string problem;
    int error = 0;
    EXPECT_FALSE(orva::writeFileAtomically("data/config.json", "new", &problem, &error));
    orva::beforeTemporaryLocked = nullptr;
    holders.clear();

    EXPECT_EQ(problem, "no file could be made in the folder \"data\" (Resource temporarily unavailable)");
    EXPECT_EQ(error, EWOULDBLOCK);
    EXPECT_EQ(scratch.read("data/config.json"), "old");
    EXPECT_EQ(namesIn("data"), Texts{"config.json"});
}

// A temporary file whose name another process takes over before it is locked,
// with a link to the very file (renamed away), is no longer the writer's by
// that name: the writer gives it up and makes another, and the link, which is
// not its own, stays.
TEST(BadFileTest, ATemporaryFileReplacedByALinkOfItsNameIsGivenUpAndTheLinkStays) {
    ScratchDir scratch;
    std::filesystem::create_directory("data");
    std::string linked;
    orva::beforeTemporaryLocked = [&](const std::string& temporary) {
        if (linked.empty()) {
            linked = temporary;
            std::filesystem::rename(temporary, "data/moved");
            std::filesystem::create_symlink("moved", temporary);
        }
    };
    std::string problem;
    EXPECT_TRUE(orva::writeFileAtomically("data/config.json", "new", &problem)) << problem;
    orva::beforeTemporaryLocked = nullptr;

    ASSERT_FALSE(linked.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(linked));
    EXPECT_EQ(scratch.read("data/config.json"), "new");
    EXPECT_EQ(scratch.read("data/moved"), "");
    Texts expected = {std::filesystem::path(linked).filename().string(), "config.json", "moved"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn("data"), expected);
}

// Where the file system gives no locks (an NFS home whose lock service cannot
// be reached), the write goes on unlocked, as before locks came in: the file
// is written whole and nothing of this write stays beside it. What an earlier
// write left is kept, unlooked at, for a live writer's file cannot be told
// from it there; once locks are given again, the next write sweeps it.
TEST(BadFileTest, WhereTheDiskGivesNoLocksAWriteGoesOnUnlockedAndSweepsNothing) {
    for (const int error : {ENOLCK, EOPNOTSUPP, EINVAL, ENOSYS}) {
        SCOPED_TRACE(std::strerror(error));
        ScratchDir scratch;
        scratch.write("data/config.json", "old");
        const CutWrite cut = writeCutBeforeItsRename("data/config.json", "cut");
        ASSERT_EQ(cut.waited, cut.writer);
        const Texts left = namesIn("data");
        ASSERT_EQ(left.size(), 2u) << "the cut write's leftover";
        {
            const NoLocks noLocks(error);
            std::string problem;
            ASSERT_TRUE(orva::writeFileAtomically("data/config.json", "new content", &problem)) << problem;
            EXPECT_EQ(noLocks.refused(), 1) << "the writer's own lock is tried, and no leftover's";
        }
        EXPECT_EQ(scratch.read("data/config.json"), "new content");
        EXPECT_EQ(namesIn("data"), left);

        ASSERT_TRUE(orva::writeFileAtomically("data/config.json", "locked again"));
        EXPECT_EQ(namesIn("data"), Texts{"config.json"});
    }
}

// On NFS an exclusive lock is a lock for writing: the sweep opens a leftover
// for writing where it may, so that it can take its lock there. One the
// player may only read cannot be locked there and is kept, untouched.
TEST(BadFileTest, TheSweepOpensALeftoverForWritingAsNfsLocksNeedIt) {
    ScratchDir scratch;
    const std::string writable = ".config.json.tmp-999999999-abcdef";
    const std::string readOnly = ".config.json.tmp-999999999-ghijkl";
    scratch.write("data/" + writable, "left");
    scratch.write("data/" + readOnly, "left");
    ASSERT_EQ(::chmod(("data/" + writable).c_str(), 0666), 0);
    ASSERT_EQ(::chmod(("data/" + readOnly).c_str(), 0444), 0);
    const ChildOutcome player = runAsPlayer([] {
        const LocksAsOnNfs nfs;
        std::string problem;
        EXPECT_TRUE(orva::writeFileAtomically("data/config.json", "new content", &problem)) << problem;
    });
    EXPECT_EQ(player.exitCode, 0);
    EXPECT_EQ(scratch.read("data/config.json"), "new content");
    EXPECT_EQ(namesIn("data"), (Texts{readOnly, "config.json"}));
    EXPECT_EQ(scratch.read("data/" + readOnly), "left");
}

// The new name lasts through a power cut only once the folder is synced: a
// folder that cannot be synced fails the write, while a file system that
// cannot sync folders at all (EINVAL) does not.
TEST(BadFileTest, AFolderSyncThatFailsAfterTheRenameFailsTheWrite) {
    ScratchDir scratch;
    std::filesystem::create_directory("data");
    std::string problem;
    {
        const FailingFolderSync failing;
        EXPECT_FALSE(orva::writeFileAtomically("data/config.json", "new", &problem));
        EXPECT_EQ(failing.refused(), 1);
    }
    EXPECT_EQ(problem, "the folder \"data\" could not be synced to the disk (Input/output error)");
    EXPECT_EQ(namesIn("data"), Texts{"config.json"}) << "nothing is left beside";

    const FailingFolderSync unsupported(EINVAL);
    EXPECT_TRUE(orva::writeFileAtomically("data/config.json", "newer", &problem)) << problem;
    EXPECT_EQ(unsupported.refused(), 1);
    EXPECT_EQ(scratch.read("data/config.json"), "newer");
}

TEST(BadFileTest, AnAtomicWriteThatFailsSaysWhereAndWhyAndLeavesNothing) {
    ScratchDir scratch;
    std::string problem;
    EXPECT_FALSE(orva::writeFileAtomically("missing/config.json", "x", &problem));
    EXPECT_EQ(problem, "no file could be made in the folder \"missing\" (No such file or directory)");
    EXPECT_FALSE(scratch.exists("missing"));

    scratch.write("data", "a file, not a folder");
    EXPECT_FALSE(orva::writeFileAtomically("data/config.json", "x", &problem));
    EXPECT_EQ(problem, "no file could be made in the folder \"data\" (Not a directory)");
    EXPECT_EQ(scratch.read("data"), "a file, not a folder");
    std::filesystem::remove("data");

    // A folder in the way of the rename: the temporary file is taken away again.
    std::filesystem::create_directories("data/config.json/inside");
    EXPECT_FALSE(orva::writeFileAtomically("data/config.json", "x", &problem));
    EXPECT_EQ(problem.rfind("\"data/config.json\" could not be replaced (", 0), 0u) << problem;
    EXPECT_EQ(namesIn("data"), Texts{"config.json"});
    std::filesystem::remove_all("data/config.json");

    // A disk that fills while the file is written, one that stops taking
    // anything, or a file past the size the process may write: the old file
    // stays whole, and the system's error number tells a full disk from the
    // limit.
    scratch.write("data/config.json", "old");
    enum class Limit { FullDisk, StalledDisk, FileSize };
    const struct {
        const char* what;
        Limit limit;
        const char* problem;
        int error;
    } limits[] = {
        {"a full disk", Limit::FullDisk, "\"data/config.json\" could not be written (No space left on device)", ENOSPC},
        {"a disk that takes nothing", Limit::StalledDisk,
         "\"data/config.json\" could not be written (No space left on device)", ENOSPC},
        {"a file-size limit", Limit::FileSize, "\"data/config.json\" could not be written (File too large)", EFBIG},
    };
    for (const auto& c : limits) {
        SCOPED_TRACE(c.what);
        int error = 0;
        {
            const std::unique_ptr<FullDisk> full = c.limit == Limit::FullDisk ? std::make_unique<FullDisk>(10) : nullptr;
            const std::unique_ptr<StalledDisk> stalled =
                c.limit == Limit::StalledDisk ? std::make_unique<StalledDisk>() : nullptr;
            const std::unique_ptr<FileSizeLimit> size =
                c.limit == Limit::FileSize ? std::make_unique<FileSizeLimit>(10) : nullptr;
            EXPECT_FALSE(orva::writeFileAtomically("data/config.json", std::string(100, 'x'), &problem, &error));
        }
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(scratch.read("data/config.json"), "old");
        EXPECT_EQ(namesIn("data"), Texts{"config.json"});
    }
}

// Where a write failed for a file in place of a folder, which folder that is.
TEST(BadFileTest, AFileInPlaceOfAFolderIsFoundOnTheWay) {
    ScratchDir scratch;
    scratch.write("data", "a file, not a folder");
    std::filesystem::create_directories("saved/shots");
    scratch.write("saved/shots/old.png", "a file");
    std::filesystem::create_symlink("../data", "saved/linked");
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"data/config.json", "data"},
        {"data/screenshots/shot.png", "data"},
        {"saved/shots/old.png/shot.png", "saved/shots/old.png"},
        {"saved/linked/shot.png", "saved/linked"},
        {"saved/shots/shot.png", ""},
        {"saved/missing/shot.png", ""},
        {"config.json", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(orva::fileInPlaceOfFolder(c.path), c.folder);
    }
}

// ---- Whole-file writes ----

TEST(BadFileTest, AWholeFileWriteCutPartWayLeavesNoPartOfIt) {
    ScratchDir scratch;
    std::string problem;
    int error = 0;
    scratch.write("old.bin", "the old content");
    for (const bool fullDisk : {true, false}) {
        for (const char* path : {"new.bin", "old.bin"}) {
            SCOPED_TRACE(std::string(path) + (fullDisk ? " on a full disk" : " past the file-size limit"));
            {
                const std::unique_ptr<FullDisk> disk = fullDisk ? std::make_unique<FullDisk>(50) : nullptr;
                const std::unique_ptr<FileSizeLimit> limit = fullDisk ? nullptr : std::make_unique<FileSizeLimit>(50);
                EXPECT_FALSE(orva::writeWholeFile(path, std::string(1000, 'x').data(), 1000, &problem,
                                                  orva::IfPresent::Replace, &error));
            }
            EXPECT_EQ(problem, fullDisk ? "No space left on device" : "File too large");
            EXPECT_EQ(error, fullDisk ? ENOSPC : EFBIG);
            EXPECT_FALSE(scratch.exists(path)) << "a cut file never passes for a whole one";
        }
        scratch.write("old.bin", "the old content");
    }

    ASSERT_TRUE(orva::writeWholeFile("whole.bin", "whole", 5, &problem)) << problem;
    EXPECT_EQ(scratch.read("whole.bin"), "whole");
}

// What is there and is no regular file is neither waited on (a pipe no one
// reads would hold the writer for ever) nor written to nor removed, directly
// or through a link.
TEST(BadFileTest, AWholeFileWriteRefusesWhatIsNoFileWithoutWaiting) {
    ScratchDir scratch;
    makeFifo("pipe.png");
    std::filesystem::create_symlink("pipe.png", "linked.png");
    makeSocket("socket.png");
    std::filesystem::create_symlink("socket.png", "to-socket.png");
    std::filesystem::create_directory("folder.png");
    const struct {
        const char* path;
        const char* problem;
    } cases[] = {
        {"pipe.png", "a pipe is there, not a regular file"},
        {"linked.png", "a pipe is there, not a regular file"},
        {"socket.png", "a socket is there, not a regular file"},
        {"to-socket.png", "a socket is there, not a regular file"},
        {"folder.png", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string problem;
        EXPECT_FALSE(orva::writeWholeFile(c.path, "shot", 4, &problem));
        EXPECT_EQ(problem, c.problem);
    }
    EXPECT_TRUE(std::filesystem::is_fifo("pipe.png"));
    EXPECT_TRUE(std::filesystem::is_symlink("linked.png"));
    EXPECT_TRUE(std::filesystem::is_socket("socket.png"));
    EXPECT_TRUE(std::filesystem::is_symlink("to-socket.png"));
    EXPECT_TRUE(std::filesystem::is_directory("folder.png"));

    // Nor is a pipe with a reader on its other end written to.
    const int reader = ::open("pipe.png", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string problem;
    EXPECT_FALSE(orva::writeWholeFile("pipe.png", "shot", 4, &problem));
    EXPECT_EQ(problem, "a pipe is there, not a regular file");
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing came through";
    ::close(reader);
}

// A device is named for what it is, by the reader and the writer alike. The
// test makes its own node of the null device in its scratch folder, which
// keeps nothing written to it and gives nothing to read: a broken check
// fails the test and harms nothing.
TEST(BadFileTest, ADeviceIsNamedForWhatItIsAndLeftAsItIs) {
    ScratchDir scratch;
    if (::mknod("device.png", S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "this user may not make a device node";
    }
    const int probe = ::open("device.png", O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        GTEST_SKIP() << "devices cannot be opened on this file system";
    }
    ::close(probe);
    LogCapture log;

    EXPECT_EQ(orva::readFile("device.png"), "");
    EXPECT_EQ(log.texts(Log::Level::Error),
              Texts{"File \"device.png\" is a device, not a regular file; it was not read."});
    std::string problem;
    EXPECT_FALSE(orva::writeWholeFile("device.png", "shot", 4, &problem));
    EXPECT_EQ(problem, "a device is there, not a regular file");
    EXPECT_TRUE(S_ISCHR(statusOf("device.png", false).st_mode));
}

TEST(BadFileTest, AWholeFileWriteThatKeepsWhatIsThereOpensNothingOfIt) {
    ScratchDir scratch;
    scratch.write("mine.png", "the player's own");
    std::filesystem::create_symlink("nowhere.png", "dangling.png");
    std::filesystem::create_directory("folder.png");
    for (const char* path : {"mine.png", "dangling.png", "folder.png"}) {
        SCOPED_TRACE(path);
        std::string problem;
        int error = 0;
        EXPECT_FALSE(orva::writeWholeFile(path, "shot", 4, &problem, orva::IfPresent::Keep, &error));
        EXPECT_EQ(problem, "File exists");
        EXPECT_EQ(error, EEXIST);
    }
    EXPECT_EQ(scratch.read("mine.png"), "the player's own");
    EXPECT_TRUE(std::filesystem::is_symlink("dangling.png"));
    EXPECT_FALSE(scratch.exists("nowhere.png")) << "nothing is written through a link";
    EXPECT_TRUE(std::filesystem::is_directory("folder.png"));

    std::string problem;
    ASSERT_TRUE(orva::writeWholeFile("new.png", "shot", 4, &problem, orva::IfPresent::Keep)) << problem;
    EXPECT_EQ(scratch.read("new.png"), "shot");
}
