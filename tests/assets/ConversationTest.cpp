/*
 * Checks how Conversation, Dialogue, Option and Condition build themselves from JSON: alone with
 * no scenario, through Asset::create, and from a scenario file written to disk. The parsing tests
 * compare fields directly or through shapeOf, a one-line-per-part summary, and LogCapture checks
 * which errors were logged and in what order. Content of the wrong kind must be logged at Error
 * level and skipped, while the rest still builds. The fixture tests run in a GL context with
 * FreeType set up, and TearDown deletes the scenario before it destroys the default assets and
 * closes the device.
 */
#include "assets/AssetConversation.h"
#include "assets/Conversation.h"
#include "assets/Scenario.h"
#include "audio/NodeOpenAL.h"
#include "app/Engine.h"
#include "core/Event.h"
#include "core/Log.h"

#include "AssetFolders.h"
#include "GLContext.h"
#include "JsonText.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <string>
#include <vector>

namespace {

using StringMap = std::map<std::string, std::string>;

// How the messages about values of the wrong kind end: the file is refused,
// and what to do.
const std::string orNone = "; the file is refused. Fix the value, or remove the key for none.";
// Ends the messages about list elements of the wrong kind, which are dropped one by one.
const std::string orRemove = "; the file is refused. Fix the entry or remove it.";
// Every expected message adds the quoted default and a full stop after this text, for example
// `"NO_ID".` or `"END".`.
const std::string orDefault = "; the file is refused. Fix the value, or remove the key for the default ";

// Two lines with triggers and conditions, and two options.
const char* const fullConversation = R"({
    "id": "intro", "type": "conversation",
    "dialogue": [
        {"speaker": "Captain", "text": ["Ahoy.", "The water rises.", "Build higher!"],
         "triggers": [{"type": "addMoney", "args": {"amount": {"type": "INT", "value": 5}}},
                      {"type": "shake"}],
         "conditions": [{"type": "hasFloors",
                         "args": {"count": {"type": "FLOAT", "value": 2.5}, "name": {"value": "top"}}}]},
        {"text": ["..."]}
    ],
    "options": [{"label": "Sail on", "convoId": "voyage"}, {"label": "Stay"}]
})";

// Checks every field of fullConversation; `source` is the "scenario" datum
// every event must carry.
void expectFullConversation(const Conversation& c, Scenario* scenario, const std::string& source) {
    // The Conversation, each of its lines and each condition are all expected to hold the same
    // scenario pointer that was passed in.
    EXPECT_EQ(c.id, "intro");
    EXPECT_EQ(c.scenario, scenario);
    ASSERT_EQ(c.dialogue.size(), 2u);

    const Dialogue& first = *c.dialogue[0];
    EXPECT_EQ(first.speaker, "Captain");
    // The text keeps its list order and its duplicates, one string per element.
    EXPECT_EQ(first.text, (std::vector<std::string>{"Ahoy.", "The water rises.", "Build higher!"}));
    EXPECT_EQ(first.scenario, scenario);
    ASSERT_EQ(first.triggers.size(), 2u);
    EXPECT_EQ(first.triggers[0]->type, "addMoney");
    // An argument typed INT goes to intData under its key.
    EXPECT_EQ(first.triggers[0]->intData, (std::map<std::string, std::int32_t>{{"amount", 5}}));
    // Every trigger gets the "scenario" string datum, even one with no args. With a null scenario
    // the datum is the empty string.
    EXPECT_EQ(first.triggers[0]->stringData, (StringMap{{"scenario", source}}));
    EXPECT_EQ(first.triggers[1]->type, "shake");
    EXPECT_TRUE(first.triggers[1]->intData.empty());
    EXPECT_EQ(first.triggers[1]->stringData, (StringMap{{"scenario", source}}));
    ASSERT_EQ(first.conditions.size(), 1u);
    const Condition& condition = *first.conditions[0];
    EXPECT_EQ(condition.scenario, scenario);
    ASSERT_NE(condition.event, nullptr);
    EXPECT_EQ(condition.event->type, "hasFloors");
    // "count", typed FLOAT, goes to floatData. "name" has no type and lands in stringData next to
    // the scenario datum.
    EXPECT_EQ(condition.event->floatData, (std::map<std::string, float>{{"count", 2.5f}}));
    EXPECT_EQ(condition.event->stringData, (StringMap{{"name", "top"}, {"scenario", source}}));

    const Dialogue& second = *c.dialogue[1];
    // A line with no "speaker" key falls back to this placeholder.
    EXPECT_EQ(second.speaker, "NO_SPEAKER_DEFINED");
    EXPECT_EQ(second.text, (std::vector<std::string>{"..."}));
    EXPECT_TRUE(second.triggers.empty());
    EXPECT_TRUE(second.conditions.empty());

    ASSERT_EQ(c.options.size(), 2u);
    EXPECT_EQ(c.options[0]->label, "Sail on");
    EXPECT_EQ(c.options[0]->convoId, "voyage");
    EXPECT_EQ(c.options[1]->label, "Stay");
    // An option with no convoId points to "END".
    EXPECT_EQ(c.options[1]->convoId, "END");
}

// One line of text per part of a conversation, for comparing whole shapes.
std::string shapeOf(const Conversation& c) {
    // Example: id "c", a line by A saying "hi" and an option "ok" give "id c\nA: [hi]\noption ok
    // -> END\n". A line with no text still ends with its newline, as in "A:\n".
    std::string shape = "id " + c.id + "\n";
    for (const Dialogue* line : c.dialogue) {
        shape += line->speaker + ":";
        for (const std::string& t : line->text) {
            shape += " [" + t + "]";
        }
        for (const orva::Event* e : line->triggers) {
            shape += " trigger " + e->type;
        }
        for (const Condition* condition : line->conditions) {
            // Condition always creates an event, even from an empty object (see the defaults
            // test), so dereferencing it here is expected to work.
            shape += " condition " + condition->event->type;
        }
        shape += "\n";
    }
    for (const Option* o : c.options) {
        shape += "option " + o->label + " -> " + o->convoId + "\n";
    }
    return shape;
}

} // namespace

TEST(ConversationParsing, EmptyObjectsGiveTheDefaultsOfAllFourClasses) {
    LogCapture log;
    // The same empty object is used for all four constructors.
    const Json::Value empty(Json::objectValue);

    Conversation conversation(empty, nullptr);
    EXPECT_EQ(conversation.id, "NO_ID");
    EXPECT_EQ(conversation.scenario, nullptr);
    EXPECT_TRUE(conversation.dialogue.empty());
    EXPECT_TRUE(conversation.options.empty());

    Dialogue line(empty, nullptr);
    EXPECT_EQ(line.speaker, "NO_SPEAKER_DEFINED");
    EXPECT_TRUE(line.text.empty());
    EXPECT_TRUE(line.triggers.empty());
    EXPECT_TRUE(line.conditions.empty());
    EXPECT_EQ(line.scenario, nullptr);

    Option option(empty);
    // The label has no placeholder. Only convoId has one.
    EXPECT_EQ(option.label, "");
    EXPECT_EQ(option.convoId, "END");

    // Without a scenario the datum is still there, naming no file.
    Condition condition(empty, nullptr);
    ASSERT_NE(condition.event, nullptr);
    EXPECT_EQ(condition.event->type, "");
    EXPECT_EQ(condition.event->stringData, (StringMap{{"scenario", ""}}));
    EXPECT_EQ(condition.scenario, nullptr);

    // Missing keys fall back silently. Only values of the wrong kind are logged.
    EXPECT_TRUE(log.entries().empty());
}

// Each key falls back on its own: null counts as missing, and unknown keys such as "other" are
// ignored.
TEST(ConversationParsing, EachKeyOfAnOptionFallsBackAlone) {
    struct Case {
        const char* json;
        const char* label;
        const char* convoId;
    };
    const std::vector<Case> cases = {
        {R"({"label": "Go"})", "Go", "END"},
        {R"({"convoId": "next"})", "", "next"},
        {R"({"label": "Go", "convoId": "next", "other": 1})", "Go", "next"},
        {R"({"label": null, "convoId": null})", "", "END"},
    };
    for (const Case& c : cases) {
        // Failures show the JSON of the case that failed.
        SCOPED_TRACE(c.json);
        Option option(parseJson(c.json));
        EXPECT_EQ(option.label, c.label);
        EXPECT_EQ(option.convoId, c.convoId);
    }
}

TEST(ConversationParsing, AnEntryWithOnlyIdAndTypeHasNoLinesAndNoOptions) {
    Conversation conversation(parseJson(R"({"id": "quiet", "type": "conversation"})"), nullptr);
    // The "type" key adds neither lines nor options.
    EXPECT_EQ(shapeOf(conversation), "id quiet\n");
}

TEST(ConversationParsing, AFullConversationReadsBackFieldByField) {
    LogCapture log;
    // A null scenario gives every event an empty scenario datum, which is why the expected source
    // is "".
    Conversation conversation(parseJson(fullConversation), nullptr);
    expectFullConversation(conversation, nullptr, "");
    EXPECT_TRUE(log.entries().empty());
}

// The keys of a line may hold objects: their member values count, in key order.
TEST(ConversationParsing, ObjectMembersOfALineContributeTheirValuesInKeyOrder) {
    LogCapture log;
    Dialogue line(parseJson(R"({
        "text": {"b": "second", "a": "first", "c": "third"},
        "triggers": {"y": {"type": "later"}, "x": {"type": "sooner"}},
        "conditions": {"only": {"type": "check"}}
    })"),
                  nullptr);
    // JsonCpp iterates object members in sorted key order, so "a", "b", "c" give first, second,
    // third, whatever order they were written in.
    EXPECT_EQ(line.text, (std::vector<std::string>{"first", "second", "third"}));
    ASSERT_EQ(line.triggers.size(), 2u);
    // "x" sorts before "y", so "sooner" comes first.
    EXPECT_EQ(line.triggers[0]->type, "sooner");
    EXPECT_EQ(line.triggers[1]->type, "later");
    // Events read from object members also get the scenario datum.
    EXPECT_EQ(line.triggers[1]->stringData, (StringMap{{"scenario", ""}}));
    ASSERT_EQ(line.conditions.size(), 1u);
    EXPECT_EQ(line.conditions[0]->event->type, "check");
    EXPECT_TRUE(log.entries().empty());
}

// Content of the wrong kind is reported, naming the conversation and the
// entry, and skipped; the rest of the conversation still builds.
TEST(ConversationMalformed, WrongKindsAreReportedAndSkipped) {
    struct Case {
        const char* name;
        const char* json;
        std::vector<std::string> errors;
        const char* shape;
    };
    // The strings 7 and true become "7" and "true" with no error. Only lists and objects inside
    // "text" are reported. Once "id" falls back, the later messages name "NO_ID".
    const std::vector<Case> cases = {
        {"dialogue as an object",
         R"({"id": "c", "dialogue": {"speaker": "A", "text": ["hi"]}, "options": [{"label": "ok"}]})",
         {R"(Conversation "c": "dialogue" must be a list, not an object)" + orNone},
         "id c\noption ok -> END\n"},
        {"dialogue as a string", R"({"id": "c", "dialogue": "hello"})",
         {R"(Conversation "c": "dialogue" must be a list, not "hello")" + orNone}, "id c\n"},
        {"options as an object",
         R"({"id": "c", "dialogue": [{"speaker": "A"}], "options": {"a": {"label": "x"}}})",
         {R"(Conversation "c": "options" must be a list, not an object)" + orNone},
         "id c\nA:\n"},
        {"options as a number", R"({"id": "c", "options": 3})",
         {R"(Conversation "c": "options" must be a list, not 3)" + orNone}, "id c\n"},
        {"elements that are not objects",
         R"({"id": "c", "dialogue": [5, {"speaker": "A"}, null], "options": ["x", {"label": "L"}]})",
         {R"(Conversation "c": "dialogue"[0] must be an object, not 5)" + orRemove,
          R"(Conversation "c": "dialogue"[2] must be an object, not null)" + orRemove,
          R"(Conversation "c": "options"[0] must be an object, not "x")" + orRemove},
         "id c\nA:\noption L -> END\n"},
        {"text elements that are no strings",
         R"({"id": "c", "dialogue": [{"speaker": "A", "text": ["a", [1], {"x": 1}, 7, true]}]})",
         {R"(Conversation "c", "dialogue"[0]: "text"[1] must be a string, not a list)" + orRemove,
          R"(Conversation "c", "dialogue"[0]: "text"[2] must be a string, not an object)" + orRemove},
         "id c\nA: [a] [7] [true]\n"},
        {"scalars where a line wants lists",
         R"({"id": "c", "dialogue": [{"speaker": "A", "text": "hello", "triggers": 1, "conditions": "x"}]})",
         {R"(Conversation "c", "dialogue"[0]: "text" must be a list or an object, not "hello")" + orNone,
          R"(Conversation "c", "dialogue"[0]: "triggers" must be a list or an object, not 1)" + orNone,
          R"(Conversation "c", "dialogue"[0]: "conditions" must be a list or an object, not "x")" + orNone},
         "id c\nA:\n"},
        {"events that are not objects",
         R"({"id": "c", "dialogue": [{"speaker": "A", "triggers": [3, {"type": "t"}],
                                      "conditions": {"k": "x", "m": {"type": "m"}}}]})",
         {R"(Conversation "c", "dialogue"[0]: "triggers"[0] must be an object, not 3)" + orRemove,
          R"(Conversation "c", "dialogue"[0]: "conditions"."k" must be an object, not "x")" + orRemove},
         "id c\nA: trigger t condition m\n"},
        {"keys of the wrong kind",
         R"({"id": ["c"], "dialogue": [{"speaker": {"n": 1}}], "options": [{"label": [], "convoId": {}}]})",
         {R"(Conversation: "id" must be a string, not a list)" + orDefault + R"("NO_ID".)",
          R"(Conversation "NO_ID", "dialogue"[0]: "speaker" must be a string, not an object)" + orDefault +
              R"("NO_SPEAKER_DEFINED".)",
          R"(Conversation "NO_ID", "options"[0]: "label" must be a string, not a list)" + orDefault + R"("".)",
          R"(Conversation "NO_ID", "options"[0]: "convoId" must be a string, not an object)" + orDefault + R"("END".)"},
         "id NO_ID\nNO_SPEAKER_DEFINED:\noption  -> END\n"},
        {"null lists count as missing", R"({"id": "c", "dialogue": null, "options": null})", {}, "id c\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so each case's errors are compared on their own.
        LogCapture log;
        Conversation conversation(parseJson(c.json), nullptr);
        // The errors must appear in document order, not just as a set.
        EXPECT_EQ(log.texts(Log::Level::Error), c.errors);
        EXPECT_EQ(shapeOf(conversation), c.shape);
    }
}

TEST(ConversationMalformed, ALineOrOptionMadeAloneNamesItselfInItsErrors) {
    LogCapture log;
    Dialogue line(parseJson(R"({"speaker": 1.5, "text": [[]]})"), nullptr);
    Option option(parseJson(R"({"label": {}})"));
    EXPECT_EQ(line.speaker, "1.5"); // convertible kinds convert as JsonCpp does
    EXPECT_TRUE(line.text.empty());
    EXPECT_EQ(option.label, "");
    // Built without a conversation, the messages start with the class name instead of a
    // conversation id.
    EXPECT_EQ(log.texts(Log::Level::Error),
              (std::vector<std::string>{
                  R"(Dialogue: "text"[0] must be a string, not a list)" + orRemove,
                  R"(Option: "label" must be a string, not an object)" + orDefault + R"("".)"}));
}

TEST(ConversationCondition, WithoutAScenarioEvaluationReportsAndIsFalse) {
    LogCapture log;
    Condition condition(parseJson(R"({"type": "hasKey"})"), nullptr);
    // With no scenario, evaluate logs the same message as a missing implementation and returns
    // false.
    EXPECT_FALSE(condition.evaluate());
    EXPECT_EQ(log.texts(Log::Level::Error),
              (std::vector<std::string>{"No condition implementation found for condition hasKey"}));
}

TEST(AssetConversationTest, TheRegistryBuildsItAndLoadingOnlyFlipsTheFlag) {
    LogCapture log;
    // The registry picks AssetConversation from the "type" key, and the Conversation is already
    // built before load is called.
    Asset* asset = Asset::create(parseJson(fullConversation), nullptr);
    auto* convo = dynamic_cast<AssetConversation*>(asset);
    ASSERT_NE(convo, nullptr);
    EXPECT_EQ(convo->id, "intro");
    EXPECT_EQ(convo->type, "conversation");
    ASSERT_NE(convo->conversation, nullptr);
    expectFullConversation(*convo->conversation, nullptr, "");

    // Two load and unload cycles must only flip the flag. They must never rebuild or free the
    // conversation, so the pointer stays the same.
    Conversation* const held = convo->conversation;
    EXPECT_FALSE(convo->loaded);
    for (int pass = 0; pass < 2; ++pass) {
        convo->load();
        EXPECT_TRUE(convo->loaded);
        convo->unload();
        EXPECT_FALSE(convo->loaded);
    }
    EXPECT_EQ(convo->conversation, held);
    EXPECT_TRUE(log.entries().empty());
    delete asset; // the conversation goes with it (the leak checker watches)
}

namespace {

// A real scenario: its first construction makes the engine's default assets,
// which need a GL context, FreeType and the engine basics files.
class ConversationScenarioTest : public GLContextTest {
protected:
    // Writes the files that build names, so Scenario can read them by a relative path.
    AssetFolders folders;
    Scenario* scenario = nullptr;

    void SetUp() override {
        GLContextTest::SetUp();
        // Engine code reads orva::window, so it is set from the GL test window here and cleared in
        // TearDown.
        orva::window = window;
        ASSERT_EQ(FT_Init_FreeType(&orva::freeTypeLibrary), 0);
    }

    void TearDown() override {
        // The scenario is deleted before the default assets it may refer to are destroyed. If
        // build never ran it is still nullptr.
        delete scenario;
        Scenario::destructDefaultAssets();
        orva::closeDevice();
        FT_Done_FreeType(orva::freeTypeLibrary);
        orva::freeTypeLibrary = nullptr;
        orva::window = nullptr;
        GLContextTest::TearDown();
    }

    // The scenario member holds only the last scenario built, and each test calls build once.
    void build(const std::string& path, const std::string& content) {
        folders.write(path, content);
        scenario = new Scenario(path);
    }
};

} // namespace

TEST_F(ConversationScenarioTest, EveryEventNamesTheScenarioFileAndErrorsNameIt) {
    LogCapture log;
    // The file holds the full conversation and a second one, "broken", whose dialogue is an
    // object.
    build("assets/talk.json", std::string(R"({"assets": [)") + fullConversation +
                                  R"(, {"id": "broken", "type": "conversation", "dialogue": {"speaker": "x"}}]})");

    auto* convo = dynamic_cast<AssetConversation*>(scenario->getAsset("conversation", "intro"));
    ASSERT_NE(convo, nullptr);
    ASSERT_NE(convo->conversation, nullptr);
    // Built from the file, every event's scenario datum is the file path.
    expectFullConversation(*convo->conversation, scenario, "assets/talk.json");

    auto* broken = dynamic_cast<AssetConversation*>(scenario->getAsset("conversation", "broken"));
    ASSERT_NE(broken, nullptr);
    // The broken conversation is still registered, just with no lines.
    EXPECT_TRUE(broken->conversation->dialogue.empty());
    // Inside a scenario the message adds the file after the id.
    EXPECT_EQ(log.texts(Log::Level::Error),
              (std::vector<std::string>{
                  R"(Conversation "broken" in "assets/talk.json": "dialogue" must be a list, not an object)" +
                  orNone}));
}

TEST_F(ConversationScenarioTest, EvaluationAsksTheScenariosTable) {
    build("assets/empty.json", R"({"assets": []})");

    std::vector<orva::Event*> asked;
    // Maps condition types to implementations. "broken" is present with a null function, which
    // must count as missing.
    Scenario::ConditionImplementations table = {
        {"isDay", [&](orva::Event* e) { asked.push_back(e); return true; }},
        {"isNight", [&](orva::Event* e) { asked.push_back(e); return false; }},
        {"broken", nullptr},
    };
    struct Case {
        const char* type;
        bool withTable;
        bool result;
        bool reported;
    };
    // The fields are the type, whether the table is set, the expected result, and whether a
    // missing implementation is reported.
    const std::vector<Case> cases = {
        {"isDay", true, true, false},
        {"isNight", true, false, false},
        {"unknown", true, false, true},
        {"broken", true, false, true},
        {"isDay", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.withTable ? " with the table" : " without a table"));
        // The scenario holds only a pointer to the local table. The test resets it at the end,
        // before the table goes out of scope, because the scenario lives on until TearDown.
        scenario->conditionImplementations = c.withTable ? &table : nullptr;
        asked.clear();
        LogCapture log;
        Json::Value json;
        json["type"] = c.type;
        // A new Condition for each case, so its event carries this scenario's file.
        Condition condition(json, scenario);

        EXPECT_EQ(condition.evaluate(), c.result);
        if (c.reported) {
            // A reported case must never reach any implementation, including the other table
            // entries.
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(log.texts(Log::Level::Error),
                      (std::vector<std::string>{std::string("No condition implementation found for condition ") +
                                                c.type}));
        } else {
            // The implementation sees the condition's own event, file and all.
            EXPECT_EQ(asked, (std::vector<orva::Event*>{condition.event}));
            EXPECT_EQ(condition.event->stringData.at("scenario"), "assets/empty.json");
            EXPECT_TRUE(log.texts(Log::Level::Error).empty());
        }
    }
    scenario->conditionImplementations = nullptr;
}
