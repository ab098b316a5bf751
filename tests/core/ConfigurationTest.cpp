/*
 * Tests of Configuration: loading a JSON settings file, writing defaults on a first start, per-key
 * defaults when a key is absent or of the wrong kind, the exact wording of each refusal, broken or
 * non-object files that are reported and left untouched, saving, and the mapping of filter names
 * to GL enums. Most tests run in the SettingsFileTest fixture, whose scratch folder, captured log,
 * errors() and loadText() they share; log.clear() separates cases inside a loop. The helpers
 * customRoot, kKeys and field work together: field turns any key's setting into text, so a
 * configuration can be compared key by key with the custom file or with the defaults.
 */
#include "core/Configuration.h"

#include "FailingLocks.h"
#include "JsonText.h"
#include "LogCapture.h"
#include "ScratchDir.h"
#include "SettingsFileTest.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <json/json.h>
#include <sstream>

using orva::Configuration;

namespace {

// Serialises with a default-configured writer; tests pass the result back through loadText so
// every custom file goes through the real parser rather than being built in memory.
std::string toText(const Json::Value& root) {
    Json::StreamWriterBuilder builder;
    return Json::writeString(builder, root);
}

// A file where every key differs from its default.
Json::Value customRoot() {
    // Every value here differs from the default that EmptyObjectGivesEveryDefault asserts, which
    // EveryKeyIsReadAndAnAbsentOneTakesItsDefault checks key by key. "gain" gives only "master",
    // so the other four gains stay at their default of 1.
    return parseJson(R"({
        "fullscreen": true,
        "resolution": {"x": 1280, "y": 720},
        "fps": 30,
        "rngSeed": 42,
        "monitor": 2,
        "useLibOVR": true,
        "nodeCounting": true,
        "generateMipmapsDefault": false,
        "scaleModeMagDefault": "GL_NEAREST",
        "scaleModeMinDefault": "GL_NEAREST_MIPMAP_NEAREST",
        "windowDecorated": false,
        "windowResizable": false,
        "title": "Tower",
        "gain": {"master": 0.5}
    })");
}

// Must name every key of customRoot and every key field() knows: a key left out here escapes the
// per-key loops, and one field() does not know ends in ADD_FAILURE.
const std::vector<std::string> kKeys = {
    "fullscreen",          "resolution",          "fps",             "rngSeed",         "monitor",
    "useLibOVR",           "nodeCounting",        "generateMipmapsDefault", "scaleModeMagDefault",
    "scaleModeMinDefault", "windowDecorated",     "windowResizable", "title",           "gain",
};

// The setting a key fills, as comparable text.
std::string field(const Configuration& c, const std::string& key) {
    // Booleans print as 0 or 1 (no boolalpha), filter enums print in hex, so
    // GL_NEAREST_MIPMAP_NEAREST reads "2700", and the gain map prints in key order with default
    // float formatting, so 1.0f reads "1" and a custom file gives
    // "master=0.5;music=1;other=1;sfx=1;voice=1;".
    std::ostringstream s;
    if (key == "fullscreen") s << c.fullscreen;
    else if (key == "resolution") s << c.resolution.x << "x" << c.resolution.y;
    else if (key == "fps") s << c.fps;
    else if (key == "rngSeed") s << c.rngSeed;
    else if (key == "monitor") s << c.monitor;
    else if (key == "useLibOVR") s << c.useLibOVR;
    else if (key == "nodeCounting") s << c.nodeCounting;
    else if (key == "generateMipmapsDefault") s << c.generateMipmapsDefault;
    else if (key == "scaleModeMagDefault") s << std::hex << c.scaleModeMagDefault;
    else if (key == "scaleModeMinDefault") s << std::hex << c.scaleModeMinDefault;
    else if (key == "windowDecorated") s << c.windowDecorated;
    else if (key == "windowResizable") s << c.windowResizable;
    else if (key == "title") s << c.title;
    else if (key == "gain") for (const auto& g : c.gain) s << g.first << "=" << g.second << ";";
    else ADD_FAILURE() << "unknown key " << key;
    return s.str();
}

// The five gains a load always ends with at 1 unless the file changes them; names the file adds
// join this set, as the "ambient" cases show.
std::map<std::string, float> defaultGains() {
    return {{"master", 1.0f}, {"music", 1.0f}, {"other", 1.0f}, {"sfx", 1.0f}, {"voice", 1.0f}};
}

// Adds nothing to SettingsFileTest; it exists so these tests can be written as TEST_F under their
// own suite name.
class ConfigurationTest : public SettingsFileTest {};

TEST_F(ConfigurationTest, FirstStartWritesTheDefaultsAndLoadsThem) {
    Configuration c;
    // kPath does not exist yet, so load must write the defaults first and then read them back.
    c.load(kPath);

    ASSERT_TRUE(scratch.exists(kPath));
    const std::string text = scratch.read(kPath);
    // rfind with position 0 is a prefix test: the file must open with a brace, a newline, a tab
    // and a quote.
    EXPECT_EQ(text.rfind("{\n\t\"", 0), 0u) << "tab indentation expected:\n" << text;
    const Json::Value root = parseJson(text);
    // getMemberNames comes back sorted, so this is the alphabetical list of what a first start
    // writes: the filter, mipmap and window keys are not written at all, and "gain" is written as
    // null.
    const std::vector<std::string> members = {"fps",        "fullscreen", "gain",    "monitor", "nodeCounting",
                                              "resolution", "rngSeed",    "title",   "useLibOVR"};
    EXPECT_EQ(root.getMemberNames(), members);
    // fps is written as a floating value even though 60 is whole, so the check is isDouble, not
    // isInt.
    EXPECT_TRUE(root["fps"].isDouble());
    EXPECT_EQ(root["fps"].asDouble(), 60.0);
    EXPECT_TRUE(root["fullscreen"].isBool());
    EXPECT_FALSE(root["fullscreen"].asBool());
    EXPECT_TRUE(root["gain"].isNull());
    EXPECT_TRUE(root["monitor"].isInt());
    EXPECT_EQ(root["monitor"].asInt(), 0);
    EXPECT_TRUE(root["nodeCounting"].isBool());
    EXPECT_FALSE(root["nodeCounting"].asBool());
    EXPECT_EQ(root["resolution"].getMemberNames(), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(root["resolution"]["x"].isInt());
    EXPECT_EQ(root["resolution"]["x"].asInt(), 0);
    EXPECT_EQ(root["resolution"]["y"].asInt(), 0);
    EXPECT_TRUE(root["rngSeed"].isInt());
    EXPECT_EQ(root["rngSeed"].asInt(), 0);
    EXPECT_EQ(root["title"], Json::Value("Untitled"));
    EXPECT_TRUE(root["useLibOVR"].isBool());
    EXPECT_FALSE(root["useLibOVR"].asBool());

    EXPECT_EQ(c.fps, 60.0);
    // The file holds no filter keys, yet after load the fields hold GL_LINEAR and
    // GL_LINEAR_MIPMAP_LINEAR, the values NamesMapToTheirEnums pairs with those names.
    EXPECT_EQ(c.scaleModeMagDefault, 0x2601u);
    EXPECT_EQ(c.scaleModeMinDefault, 0x2703u);
    EXPECT_TRUE(c.generateMipmapsDefault);
    EXPECT_EQ(c.gain, defaultGains());
    EXPECT_EQ(c.rngSeed, 0);
    EXPECT_EQ(c.resolution.x, 0);
    EXPECT_EQ(c.resolution.y, 0);
    EXPECT_TRUE(errors().empty());
}

// An NFS home whose lock service cannot be reached, or a file system with no
// locks at all: the first start writes the defaults whole, a later save
// replaces them whole, and no temporary file stays beside them.
TEST_F(ConfigurationTest, WhereTheDiskGivesNoLocksTheSettingsAreWrittenWholeAndNothingStaysBeside) {
    // Each errno is one way a lock request can fail; every pass starts from an empty data folder
    // and a cleared log so nothing carries over between them.
    for (const int error : {ENOLCK, EOPNOTSUPP, EINVAL, ENOSYS}) {
        SCOPED_TRACE(std::strerror(error));
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        log.clear();
        // Lives for the whole pass, so both the first-start write and the later save run under it.
        const NoLocks noLocks(error);

        Configuration c;
        c.load(kPath);
        EXPECT_TRUE(errors().empty()) << errors().front();
        EXPECT_EQ(parseJson(scratch.read(kPath))["title"], Json::Value("Untitled"));
        EXPECT_EQ(c.fps, 60.0);

        c.title = "Tower";
        EXPECT_TRUE(c.save(kPath));
        EXPECT_EQ(parseJson(scratch.read(kPath))["title"], Json::Value("Tower"));
        // The folder holds exactly one entry, the settings file, so no temporary file was left
        // beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data"), std::filesystem::directory_iterator()), 1);
        // At least two refused lock attempts: one from the first-start write and one from the
        // save.
        EXPECT_GE(noLocks.refused(), 2);
    }
}

TEST_F(ConfigurationTest, EmptyObjectGivesEveryDefault) {
    const Configuration c = loadText("{}");
    EXPECT_FALSE(c.fullscreen);
    EXPECT_EQ(c.resolution.x, 0);
    EXPECT_EQ(c.resolution.y, 0);
    EXPECT_EQ(c.fps, 60.0);
    EXPECT_EQ(c.rngSeed, 0);
    EXPECT_EQ(c.monitor, 0);
    EXPECT_FALSE(c.useLibOVR);
    EXPECT_FALSE(c.nodeCounting);
    EXPECT_TRUE(c.generateMipmapsDefault);
    EXPECT_EQ(c.scaleModeMagDefault, static_cast<GLenum>(GL_LINEAR));
    EXPECT_EQ(c.scaleModeMinDefault, static_cast<GLenum>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_TRUE(c.windowDecorated);
    EXPECT_TRUE(c.windowResizable);
    EXPECT_EQ(c.title, "Untitled");
    EXPECT_EQ(c.gain, defaultGains());
    EXPECT_TRUE(errors().empty());
    // A file that exists is never rewritten with the defaults it lacked: "{}" stays "{}".
    EXPECT_EQ(scratch.read(kPath), "{}");
}

TEST_F(ConfigurationTest, EveryKeyIsReadAndAnAbsentOneTakesItsDefault) {
    const Configuration custom = loadText(toText(customRoot()));
    const Configuration defaults = loadText("{}");
    EXPECT_EQ(field(custom, "resolution"), "1280x720");
    EXPECT_EQ(field(custom, "fps"), "30");
    // "GL_NEAREST_MIPMAP_NEAREST" from customRoot, shown in hex by field.
    EXPECT_EQ(field(custom, "scaleModeMinDefault"), "2700");
    // Only "master" is given; the other four names keep 1 because file gains merge onto the
    // defaults.
    EXPECT_EQ(field(custom, "gain"), "master=0.5;music=1;other=1;sfx=1;voice=1;");
    for (const std::string& key : kKeys) {
        SCOPED_TRACE(key);
        EXPECT_NE(field(custom, key), field(defaults, key)) << "the custom file must change every key";

        Json::Value root = customRoot();
        // Removing exactly one key must send that key alone back to its default while the other
        // thirteen keep their custom values.
        root.removeMember(key);
        const std::string text = toText(root);
        const Configuration c = loadText(text);
        for (const std::string& other : kKeys) {
            EXPECT_EQ(field(c, other), field(other == key ? defaults : custom, other)) << other;
        }
        // Loading leaves the file byte for byte as written.
        EXPECT_EQ(scratch.read(kPath), text);
    }
    EXPECT_TRUE(errors().empty());
}

// The refusal of a value of the wrong kind: where it is (the file, then the
// enclosing object's key), what it must be, what it is, and the default that
// removing the key gives.
std::string wrongKind(const std::string& place, const std::string& kind, const std::string& shown,
                      const std::string& removed) {
    // For example, place ": \"fps\"", kind "a number", shown "\"fast\"" and removed "the default
    // 60" give Settings file "data/config.json": "fps" must be a number, not "fast"; the file is
    // refused. Fix the value, or remove the key for the default 60. A key nested in "gain" uses
    // place ", \"gain\": \"music\"" instead.
    return "Settings file \"data/config.json\"" + place + " must be " + kind + ", not " + shown +
           "; the file is refused. Fix the value, or remove the key for " + removed + ".";
}

TEST_F(ConfigurationTest, AKeyOfTheWrongKindIsReportedAndTakesItsDefault) {
    struct Case {
        std::string key;
        std::string value;     // JSON text replacing the custom value
        std::string error;     // the one error
        std::string expected;  // the setting afterwards, as field() shows it
    };
    // Seeds and monitors take the full 32-bit signed range; a resolution side must not be
    // negative, and its refusal ends with sides, which names removing "resolution" rather than the
    // side.
    const std::string whole = "a whole number from -2147483648 to 2147483647";
    const std::string side = "a whole number from 0 to 2147483647";
    const std::string sides = "; the file is refused. Fix the value, or remove \"resolution\" for 90 % of the monitor.";
    const std::string inResolution = "Settings file \"data/config.json\", \"resolution\": ";
    const std::string gainObject = "an object of gains from 0 to 1 by name";
    const std::string resolutionObject = "an object of \"x\" and \"y\"";
    const std::string unsetResolution = "the default 0 x 0 (90 % of the monitor)";
    const std::string defaultGains = "master=1;music=1;other=1;sfx=1;voice=1;";
    // Values are shown as written, with strings quoted, except lists ("a list") and objects ("an
    // object"); 1e20 comes back as "1e+20". A wrong gain sends only that name back to 1, so "sfx":
    // 0.25 beside it survives, and an unknown name such as "ambient" is kept at 1.
    const std::vector<Case> cases = {
        {"fullscreen", "\"yes\"", wrongKind(": \"fullscreen\"", "true or false", "\"yes\"", "the default false"), "0"},
        {"fullscreen", "null", wrongKind(": \"fullscreen\"", "true or false", "null", "the default false"), "0"},
        {"resolution", "5", wrongKind(": \"resolution\"", resolutionObject, "5", unsetResolution), "0x0"},
        {"resolution", "[1280, 720]", wrongKind(": \"resolution\"", resolutionObject, "a list", unsetResolution),
         "0x0"},
        // Half a size is no size: a side of the wrong kind leaves the default whole.
        {"resolution", R"({"x": "wide", "y": 720})", inResolution + "\"x\" must be " + side + ", not \"wide\"" + sides,
         "0x0"},
        {"resolution", R"({"x": 1280, "y": true})", inResolution + "\"y\" must be " + side + ", not true" + sides,
         "0x0"},
        {"resolution", R"({"x": 1280.5, "y": 720})", inResolution + "\"x\" must be " + side + ", not 1280.5" + sides,
         "0x0"},
        {"fps", "\"fast\"", wrongKind(": \"fps\"", "a number", "\"fast\"", "the default 60"), "60"},
        {"fps", "[30]", wrongKind(": \"fps\"", "a number", "a list", "the default 60"), "60"},
        {"fps", "null", wrongKind(": \"fps\"", "a number", "null", "the default 60"), "60"},
        {"fps", "true", wrongKind(": \"fps\"", "a number", "true", "the default 60"), "60"},
        {"rngSeed", "\"seed\"", wrongKind(": \"rngSeed\"", whole, "\"seed\"", "the default 0"), "0"},
        {"rngSeed", "3000000000", wrongKind(": \"rngSeed\"", whole, "3000000000", "the default 0"), "0"},
        {"rngSeed", "1e20", wrongKind(": \"rngSeed\"", whole, "1e+20", "the default 0"), "0"},
        {"monitor", "[1]", wrongKind(": \"monitor\"", whole, "a list", "the default 0"), "0"},
        {"monitor", "1.5", wrongKind(": \"monitor\"", whole, "1.5", "the default 0"), "0"},
        {"useLibOVR", "\"true\"", wrongKind(": \"useLibOVR\"", "true or false", "\"true\"", "the default false"), "0"},
        {"nodeCounting", "{}", wrongKind(": \"nodeCounting\"", "true or false", "an object", "the default false"),
         "0"},
        {"generateMipmapsDefault", "\"no\"",
         wrongKind(": \"generateMipmapsDefault\"", "true or false", "\"no\"", "the default true"), "1"},
        {"scaleModeMagDefault", "9728",
         wrongKind(": \"scaleModeMagDefault\"", "a string", "9728", "the default \"GL_LINEAR\""), "2601"},
        {"scaleModeMinDefault", "true",
         wrongKind(": \"scaleModeMinDefault\"", "a string", "true", "the default \"GL_LINEAR_MIPMAP_LINEAR\""),
         "2703"},
        {"windowDecorated", "\"false\"",
         wrongKind(": \"windowDecorated\"", "true or false", "\"false\"", "the default true"), "1"},
        {"windowResizable", "null", wrongKind(": \"windowResizable\"", "true or false", "null", "the default true"),
         "1"},
        {"title", "3", wrongKind(": \"title\"", "a string", "3", "the default \"Untitled\""), "Untitled"},
        {"title", "[\"Tower\"]", wrongKind(": \"title\"", "a string", "a list", "the default \"Untitled\""),
         "Untitled"},
        {"gain", "5", wrongKind(": \"gain\"", gainObject, "5", "the default gains of 1"), defaultGains},
        {"gain", "[0.5]", wrongKind(": \"gain\"", gainObject, "a list", "the default gains of 1"), defaultGains},
        {"gain", R"({"music": "loud", "sfx": 0.25})",
         wrongKind(", \"gain\": \"music\"", "a number", "\"loud\"", "the default 1"),
         "master=1;music=1;other=1;sfx=0.25;voice=1;"},
        {"gain", R"({"sfx": "loud"})", wrongKind(", \"gain\": \"sfx\"", "a number", "\"loud\"", "the default 1"),
         defaultGains},
        {"gain", R"({"ambient": null})", wrongKind(", \"gain\": \"ambient\"", "a number", "null", "the default 1"),
         "ambient=1;" + defaultGains},
    };
    // Loaded once as the baseline that every key other than the broken one must still match.
    const Configuration custom = loadText(toText(customRoot()));
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.key + ": " + tc.value);
        log.clear();
        Json::Value root = customRoot();
        // Parsing the value inside a list and taking element 0 turns any JSON text, null included,
        // into a value to assign; assigning null keeps the key present, which differs from
        // removing it.
        root[tc.key] = parseJson("[" + tc.value + "]")[0];
        const Configuration c = loadText(toText(root));

        EXPECT_EQ(field(c, tc.key), tc.expected);
        // Exactly one error per case: the refusal of one key must not cascade into others.
        EXPECT_EQ(errors(), std::vector<std::string>{tc.error});
        for (const std::string& other : kKeys) {
            if (other != tc.key) {
                EXPECT_EQ(field(c, other), field(custom, other)) << other;
            }
        }
    }
}

// Whole numbers pass for fps, 0 and 1 pass for booleans, 1.0 passes for monitor, and comments are
// allowed before, inside and after the single top-level object.
TEST_F(ConfigurationTest, ConvertibleKindsAreAccepted) {
    struct Case {
        std::string text;
        std::string key;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {R"({"fps": 30})", "fps", "30"},
        {R"({"fps": 59.5})", "fps", "59.5"},
        {R"({"fullscreen": 1})", "fullscreen", "1"},
        {R"({"windowDecorated": 0})", "windowDecorated", "0"},
        {R"({"monitor": 1.0})", "monitor", "1"},
        {R"({"rngSeed": 2147483647})", "rngSeed", "2147483647"},
        {R"({"gain": {"music": 1}})", "gain", "master=1;music=1;other=1;sfx=1;voice=1;"},
        {R"({"gain": {"voice": 0}})", "gain", "master=1;music=1;other=1;sfx=1;voice=0;"},
        {"// settings\n{ \"title\": \"Tower\" /* the game */ }", "title", "Tower"},
        // Only comments and white space may follow the one value.
        {"{ \"title\": \"Tower\" }\n// kept by hand\n/* since 2015 */ \r\n", "title", "Tower"},
        {R"({"gain": {"sfx": 0, "music": 1}})", "gain", "master=1;music=1;other=1;sfx=0;voice=1;"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.text);
        const Configuration c = loadText(tc.text);
        EXPECT_EQ(field(c, tc.key), tc.expected);
    }
    EXPECT_TRUE(errors().empty());
}

// An empty resolution object keeps 0 x 0, null or empty gain gives the five defaults, and an extra
// gain name is added beside them.
TEST_F(ConfigurationTest, SpecialValues) {
    struct Case {
        std::string text;
        std::function<void(const Configuration&)> check;
    };
    const std::vector<Case> cases = {
        {R"({"resolution": {}})",
         [](const Configuration& c) {
             EXPECT_EQ(c.resolution.x, 0);
             EXPECT_EQ(c.resolution.y, 0);
         }},
        {R"({"gain": {"music": 0.5, "ambient": 0.2}})",
         [](const Configuration& c) {
             const std::map<std::string, float> expected = {{"ambient", 0.2f}, {"master", 1.0f}, {"music", 0.5f},
                                                            {"other", 1.0f},   {"sfx", 1.0f},    {"voice", 1.0f}};
             EXPECT_EQ(c.gain, expected);
         }},
        {R"({"gain": null})", [](const Configuration& c) { EXPECT_EQ(c.gain, defaultGains()); }},
        {R"({"gain": {}})", [](const Configuration& c) { EXPECT_EQ(c.gain, defaultGains()); }},
        // The ends of the range of rates (BadSettingsTest has what lies outside).
        {R"({"fps": 1})", [](const Configuration& c) { EXPECT_EQ(c.fps, 1.0); }},
        {R"({"fps": 1000})", [](const Configuration& c) { EXPECT_EQ(c.fps, 1000.0); }},
        {R"({"rngSeed": 0})", [](const Configuration& c) { EXPECT_EQ(c.rngSeed, 0); }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.text);
        tc.check(loadText(tc.text));
        // None of these loads rewrites the file.
        EXPECT_EQ(scratch.read(kPath), tc.text);
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(ConfigurationTest, NegativeSeedIsReplacedByTheClock) {
    // Both -1 and the lowest 32-bit value count as negative and must be replaced, not clamped.
    for (const char* text : {R"({"rngSeed": -1})", R"({"rngSeed": -2147483648})"}) {
        SCOPED_TRACE(text);
        const auto before = std::time(nullptr);
        const Configuration c = loadText(text);
        const auto after = std::time(nullptr);
        // The seed must fall between clock readings taken before and after the load, so it came
        // from the clock during load.
        EXPECT_GE(c.rngSeed, before);
        EXPECT_LE(c.rngSeed, after);
    }
}

TEST_F(ConfigurationTest, ABrokenFileIsReportedAndLeftAlone) {
    // (An empty file counts as absent: BadSettingsTest.)
    const std::vector<std::string> texts = {
        "{ \"fps\": 30, ",
        "{ \"title\": \"unterminated }",
        "{ \"fps\": 30 }" + std::string(1, '\0') + "garbage",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        log.clear();
        scratch.write(kPath, text);
        Configuration c;
        // Values set before load show that a parse failure changes nothing, not even the defaults:
        // scaleModeMagDefault stays 0 and gain keeps only "music".
        c.fps = 12.0;
        c.title = "Before";
        c.gain["music"] = 0.3f;
        c.load(kPath);

        ASSERT_EQ(errors().size(), 1u);
        const std::string error = errors()[0];
        // The message must begin with the position of the fault and, further on, tell the user to
        // delete the file to reset.
        EXPECT_EQ(error.rfind("JSON file \"data/config.json\" does not parse: line 1, column ", 0), 0u) << error;
        EXPECT_NE(error.find("delete it to start again with the default settings."), std::string::npos) << error;
        EXPECT_EQ(c.fps, 12.0);
        EXPECT_EQ(c.title, "Before");
        EXPECT_EQ(c.scaleModeMagDefault, 0u);
        EXPECT_EQ(c.gain, (std::map<std::string, float>{{"music", 0.3f}}));
        // The broken file is left exactly as it was, so the user's text is never lost.
        EXPECT_EQ(scratch.read(kPath), text);
    }
}

TEST_F(ConfigurationTest, AFileThatIsNotAnObjectIsReportedAndLeftAlone) {
    // Top-level list, number, null and string each parse but are not objects.
    for (const std::string text : {"[1, 2]", "60", "null", "\"fps\""}) {
        SCOPED_TRACE(text);
        log.clear();
        scratch.write(kPath, text);
        Configuration c;
        c.load(kPath);
        EXPECT_EQ(errors().size(), 1u);
        EXPECT_EQ(errors()[0].rfind("Settings file \"data/config.json\": the whole file must be an object of settings, "
                                    "not ", 0), 0u) << errors()[0];
        EXPECT_NE(errors()[0].find("; the file is refused. Correct it, or delete it to start again with the default "
                                   "settings."), std::string::npos) << errors()[0];
        // fps 0 and an empty gain map are the constructor's values, so no defaults were applied
        // either.
        EXPECT_EQ(c.fps, 0.0);
        EXPECT_TRUE(c.gain.empty());
        EXPECT_EQ(scratch.read(kPath), text);
    }
}

TEST_F(ConfigurationTest, AFileThatCannotBeCreatedIsReportedWithItsFolderAndTheReason) {
    Configuration c;
    // The folder "missing" does not exist, so the defaults cannot be written.
    c.load("missing/config.json");
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "Settings file \"missing/config.json\" does not exist and the default settings could not "
                            "be written: no file could be made in the folder \"missing\" (No such file or directory). "
                            "Check that its folder exists, lets this user write and has room on its disk."});
    // Load reports the folder but does not create it.
    EXPECT_FALSE(scratch.exists("missing"));
}

TEST_F(ConfigurationTest, AnUnknownFilterNameIsRefusedNamingTheNamesThereAre) {
    // The accepted names in the order the refusal lists them; matching is exact, so lower case and
    // the empty string are refused.
    const std::string names = "one of \"GL_NEAREST\", \"GL_LINEAR\", \"GL_NEAREST_MIPMAP_NEAREST\", "
                              "\"GL_LINEAR_MIPMAP_NEAREST\", \"GL_NEAREST_MIPMAP_LINEAR\", \"GL_LINEAR_MIPMAP_LINEAR\"";
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {R"({"scaleModeMagDefault": "GL_BOGUS"})",
         wrongKind(": \"scaleModeMagDefault\"", names, "\"GL_BOGUS\"", "the default \"GL_LINEAR\"")},
        {R"({"scaleModeMagDefault": "gl_linear"})",
         wrongKind(": \"scaleModeMagDefault\"", names, "\"gl_linear\"", "the default \"GL_LINEAR\"")},
        {R"({"scaleModeMinDefault": "GL_LINEAR_MIPMAP"})",
         wrongKind(": \"scaleModeMinDefault\"", names, "\"GL_LINEAR_MIPMAP\"",
                   "the default \"GL_LINEAR_MIPMAP_LINEAR\"")},
        {R"({"scaleModeMagDefault": ""})",
         wrongKind(": \"scaleModeMagDefault\"", names, "\"\"", "the default \"GL_LINEAR\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        log.clear();
        const Configuration settings = loadText(c.text);
        EXPECT_EQ(errors(), std::vector<std::string>{c.error});
        // Where errors do not end the program, the defaults stand.
        EXPECT_EQ(settings.scaleModeMagDefault, static_cast<GLenum>(GL_LINEAR));
        EXPECT_EQ(settings.scaleModeMinDefault, static_cast<GLenum>(GL_LINEAR_MIPMAP_LINEAR));
    }
    // In the game they end it, with the reason (BadSettingsTest).
}

TEST(ConfigurationScaleMode, AnUnknownNameGivenInCodeEndsTheProgram) {
    // Called directly, an unknown name ends the process with code 1 and "invalid scale mode" on
    // standard error; EXPECT_EXIT runs it in a child process so the test runner survives.
    EXPECT_EXIT(Configuration::scaleModeFromString("gl_linear"), testing::ExitedWithCode(1), "invalid scale mode");
}

TEST(ConfigurationScaleMode, NamesMapToTheirEnums) {
    // The six names and the values they must map to; field() prints these in hex.
    const std::vector<std::pair<std::string, GLenum>> names = {
        {"GL_NEAREST", 0x2600},
        {"GL_LINEAR", 0x2601},
        {"GL_NEAREST_MIPMAP_NEAREST", 0x2700},
        {"GL_LINEAR_MIPMAP_NEAREST", 0x2701},
        {"GL_NEAREST_MIPMAP_LINEAR", 0x2702},
        {"GL_LINEAR_MIPMAP_LINEAR", 0x2703},
    };
    for (const auto& entry : names) {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(Configuration::scaleModeFromString(entry.first), entry.second);
    }
}

TEST_F(ConfigurationTest, SaveWritesTheGainMapAndReplacesTheFile) {
    Configuration c = loadText(R"({"gain": {"music": 0.5, "ambient": 0.25}, "title": "Tower", "fps": 30})");
    // Pre-filling the target with 4096 bytes shows that save replaces the file: leftover bytes
    // past the new text would stop it parsing.
    scratch.write("data/out.json", std::string(4096, 'x'));
    c.save("data/out.json");

    const Json::Value root = parseJson(scratch.read("data/out.json"));
    EXPECT_EQ(root["title"].asString(), "Tower");
    EXPECT_EQ(root["fps"].asDouble(), 30.0);
    const Json::Value& gain = root["gain"];
    ASSERT_TRUE(gain.isObject());
    // All six gains are saved, including the four defaults merged in at load, in sorted order.
    EXPECT_EQ(gain.getMemberNames(),
              (std::vector<std::string>{"ambient", "master", "music", "other", "sfx", "voice"}));
    EXPECT_FLOAT_EQ(gain["ambient"].asFloat(), 0.25f);
    EXPECT_FLOAT_EQ(gain["music"].asFloat(), 0.5f);
    EXPECT_FLOAT_EQ(gain["master"].asFloat(), 1.0f);
    // Like the first start, save leaves out the filter and window keys.
    EXPECT_FALSE(root.isMember("scaleModeMagDefault"));
    EXPECT_FALSE(root.isMember("windowDecorated"));
}

TEST(ConfigurationGlobal, StartsWithTheConstructorValues) {
    // The global, read without any load, holds the constructor values: fps 0, filters 0 and
    // mipmaps off, unlike the 60, GL_LINEAR and on that a load gives.
    EXPECT_EQ(orva::config.fps, 0.0);
    EXPECT_EQ(orva::config.title, "Untitled");
    EXPECT_EQ(orva::config.scaleModeMagDefault, 0u);
    EXPECT_FALSE(orva::config.generateMipmapsDefault);
    EXPECT_TRUE(orva::config.windowDecorated);
    EXPECT_TRUE(orva::config.gain.empty());
}

} // namespace
