/*
 * Tests event delivery through an event manager and the reading of events from JSON. Events are
 * queued, by triggerEvent or by hand as raise does, and delivered only on update, in queue order,
 * to each listener of the event's type in registration order, then deleted; dispatchEvent instead
 * delivers at once and leaves the event to its caller. Counted events record their deletion so
 * tests see when and in what order the manager frees them. The JSON tests cover argument kinds,
 * their conversions and the errors logged for input that cannot be read.
 */
#include "core/Event.h"
#include "core/EventManager.h"
#include "core/Log.h"

#include "JsonText.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using orva::Event;
using orva::EventManager;

namespace {

// Writes its id to a shared list when deleted, so a test sees every deletion and its order.
class CountedEvent : public Event {
public:
    CountedEvent(const std::string& type, const std::string& id, std::vector<std::string>& deaths)
        : Event(type), deaths(deaths) {
        setStringData("id", id);
    }
    ~CountedEvent() override { deaths.push_back(stringData["id"]); }

private:
    // A reference, so the list must outlive every event that holds it; each test declares it
    // before its manager.
    std::vector<std::string>& deaths;
};

// Raises an event the way code with arguments does: mark the manager, queue at the back.
void raise(EventManager& manager, Event* e) {
    e->manager = &manager;
    manager.queue.push_back(e);
}

std::string idOf(Event* e) {
    auto found = e->stringData.find("id");
    // Events queued by triggerEvent carry no id, so their type is returned instead, as in the "b
    // b" entry below.
    return found == e->stringData.end() ? e->type : found->second;
}

} // namespace

TEST(EventManager, DeliversAtTheNextUpdateToListenersInRegistrationOrder) {
    std::vector<std::string> deaths;
    std::vector<std::string> calls;
    EventManager manager;
    manager.addEventListener("a", [&](Event* e) {
        EXPECT_EQ(e->manager, &manager);
        EXPECT_EQ(e->dispatcher, &manager);
        calls.push_back("first " + idOf(e));
    });
    manager.addEventListener("a", [&](Event* e) { calls.push_back("second " + idOf(e)); });
    manager.addEventListener("b", [&](Event* e) { calls.push_back("b " + idOf(e)); });

    raise(manager, new CountedEvent("a", "a1", deaths));
    // triggerEvent queues a plain event of that type between the two counted ones; it is not a
    // CountedEvent, so it never shows in deaths.
    manager.triggerEvent("b");
    raise(manager, new CountedEvent("a", "a2", deaths));
    EXPECT_TRUE(calls.empty()) << "raising must not call a listener";
    ASSERT_EQ(manager.queue.size(), 3u);
    // The event queued by triggerEvent is marked with the manager just as raise marks the counted
    // ones.
    EXPECT_EQ(manager.queue[1]->manager, &manager);

    // One update empties the queue in order: each event goes to all its listeners, in registration
    // order, before the next event starts.
    manager.update(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first a1", "second a1", "b b", "first a2", "second a2"}));
    EXPECT_EQ(deaths, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_TRUE(manager.queue.empty());

    manager.update(nullptr);
    EXPECT_EQ(calls.size(), 5u) << "a second update delivers nothing again";
}

TEST(EventManager, EventsRaisedDuringDispatchArriveInTheSameUpdateFirstInFirstOut) {
    std::vector<std::string> deaths;
    std::vector<std::string> calls;
    EventManager manager;
    manager.addEventListener("a", [&](Event*) {
        calls.push_back("a first");
        // Events raised while a listener runs join the back of the queue and are delivered by the
        // same update: a raises b then c, and b raises d behind c, giving b, c, d.
        raise(manager, new CountedEvent("b", "b", deaths));
        raise(manager, new CountedEvent("c", "c", deaths));
    });
    manager.addEventListener("a", [&](Event*) { calls.push_back("a second"); });
    manager.addEventListener("b", [&](Event*) {
        calls.push_back("b");
        raise(manager, new CountedEvent("d", "d", deaths));
    });
    manager.addEventListener("c", [&](Event*) { calls.push_back("c"); });
    manager.addEventListener("d", [&](Event*) { calls.push_back("d"); });

    raise(manager, new CountedEvent("a", "a", deaths));
    manager.update(nullptr);

    EXPECT_EQ(calls, (std::vector<std::string>{"a first", "a second", "b", "c", "d"}));
    // Every event, including those raised during the update, is deleted, in the same order as
    // delivery.
    EXPECT_EQ(deaths, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(manager.queue.empty());
}

TEST(EventManager, DeletesEachEventOnceAfterAllItsListeners) {
    std::vector<std::string> deaths;
    EventManager manager;
    bool checked = false;
    manager.addEventListener("a", [&](Event*) {});
    manager.addEventListener("a", [&](Event*) {
        checked = true;
        // The event for this listener is the first queued, so any deletion before this point would
        // already show in deaths.
        EXPECT_TRUE(deaths.empty()) << "deleted before its last listener ran";
    });

    raise(manager, new CountedEvent("a", "heard", deaths));
    // An event whose type has no listener is still deleted by the update.
    raise(manager, new CountedEvent("nobody listens", "unheard", deaths));
    manager.update(nullptr);

    EXPECT_TRUE(checked);
    EXPECT_EQ(deaths, (std::vector<std::string>{"heard", "unheard"}));
}

TEST(EventManager, DestructorDeletesQueuedEventsWithoutDeliveringThem) {
    std::vector<std::string> deaths;
    bool delivered = false;
    {
        EventManager manager;
        manager.addEventListener("a", [&](Event*) { delivered = true; });
        raise(manager, new CountedEvent("a", "a1", deaths));
        raise(manager, new CountedEvent("a", "a2", deaths));
        // Leaving the scope destroys the manager with three events queued; the counted ones are
        // deleted and the listener is never called.
        manager.triggerEvent("a");
    }
    EXPECT_FALSE(delivered);
    EXPECT_EQ(deaths, (std::vector<std::string>{"a1", "a2"}));
}

TEST(EventManager, ThrowingListenerLosesOnlyItsOwnEvent) {
    std::vector<std::string> deaths;
    std::vector<std::string> calls;
    EventManager manager;
    manager.addEventListener("a", [&](Event* e) {
        calls.push_back(idOf(e));
        if (idOf(e) == "a1") {
            throw std::runtime_error("listener failed");
        }
    });
    raise(manager, new CountedEvent("a", "a1", deaths));
    raise(manager, new CountedEvent("a", "a2", deaths));

    // The exception leaves update; the event whose listener threw is already deleted, while a2
    // stays queued.
    EXPECT_THROW(manager.update(nullptr), std::runtime_error);
    EXPECT_EQ(deaths, (std::vector<std::string>{"a1"}));
    ASSERT_EQ(manager.queue.size(), 1u);

    // The next update carries on with a2, so only the failing event is lost.
    manager.update(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(deaths, (std::vector<std::string>{"a1", "a2"}));
}

TEST(EventManager, ListenerAddedDuringDispatchHearsOnlyLaterEvents) {
    std::vector<std::string> calls;
    EventManager manager;
    bool added = false;
    manager.addEventListener("a", [&](Event* e) {
        calls.push_back("old " + idOf(e));
        if (!added) {
            added = true;
            // Registered while the first event is being delivered: it misses that event but hears
            // the second in the same update, after the old listener.
            manager.addEventListener("a", [&](Event* later) { calls.push_back("new " + idOf(later)); });
        }
    });
    Event* first = new Event("a");
    first->setStringData("id", "1");
    Event* second = new Event("a");
    second->setStringData("id", "2");
    raise(manager, first);
    raise(manager, second);

    manager.update(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"old 1", "old 2", "new 2"}));
}

TEST(EventManager, ListenerRemovingListenersDuringDispatchDoesNotBreakTheWalk) {
    struct Case {
        const char* name;
        // Each case removes the listeners of "a" from inside the first listener, in a different
        // way on the manager's map.
        std::function<void(EventManager&)> removal;
    };
    const std::vector<Case> cases = {
        {"erase the name's entry", [](EventManager& m) { m.listeners.erase("a"); }},
        {"clear the name's list", [](EventManager& m) { m.listeners["a"].clear(); }},
        {"clear every listener", [](EventManager& m) { m.listeners.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        EventManager manager;
        manager.addEventListener("a", [&](Event*) {
            calls.push_back("remover");
            c.removal(manager);
        });
        manager.addEventListener("a", [&](Event*) { calls.push_back("after"); });
        // Two events are queued so the second shows that the removal took effect.
        manager.triggerEvent("a");
        manager.triggerEvent("a");

        manager.update(nullptr);
        // The walk goes on over the list as it was; the next event finds nobody.
        EXPECT_EQ(calls, (std::vector<std::string>{"remover", "after"}));
        EXPECT_TRUE(manager.queue.empty());
    }
}

TEST(EventManager, RemovesTheListenerAddedLastOfOneNameOnly) {
    std::vector<std::string> calls;
    EventManager manager;
    manager.addEventListener("a", [&](Event*) { calls.push_back("a first"); });
    manager.addEventListener("a", [&](Event*) { calls.push_back("a last"); });
    manager.addEventListener("b", [&](Event*) { calls.push_back("b"); });

    // Returns true when a listener of that name was removed; only "a last" goes, leaving "a first"
    // and b's listener in place.
    EXPECT_TRUE(manager.removeLastEventListener("a"));
    manager.triggerEvent("a");
    manager.triggerEvent("b");
    manager.update(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a first", "b"}));

    EXPECT_TRUE(manager.removeLastEventListener("a"));
    // Once both listeners of "a" are gone, and for a name never registered, the call returns
    // false.
    EXPECT_FALSE(manager.removeLastEventListener("a"));
    EXPECT_FALSE(manager.removeLastEventListener("never added"));
    calls.clear();
    manager.triggerEvent("a");
    manager.update(nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST(EventManager, DispatchEventDeliversAtOnceAndLeavesTheEventToItsCaller) {
    EventManager manager;
    int calls = 0;
    manager.addEventListener("a", [&](Event* e) {
        EXPECT_EQ(e->dispatcher, &manager);
        ++calls;
    });
    Event onStack("a"); // a delete of it would be caught by the sanitizers
    // dispatchEvent calls the listeners right away, sets the dispatcher, queues nothing and does
    // not delete the event, so the same object can be dispatched twice.
    manager.dispatchEvent(&onStack);
    manager.dispatchEvent(&onStack);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(manager.queue.empty());
}

TEST(EventManager, RefusesAnEmptyListener) {
    LogCapture log;
    EventManager manager;
    // A default-constructed listener is empty; it is refused with a logged error rather than
    // stored.
    manager.addEventListener("a", EventManager::Listener());
    EXPECT_TRUE(log.contains(Log::Level::Error, "Empty event listener for \"a\" ignored"));

    manager.triggerEvent("a");
    // Delivering "a" after the refusal must not throw.
    EXPECT_NO_THROW(manager.update(nullptr));
}

TEST(EventJson, ReadsTypeAndTypedArguments) {
    struct Case {
        const char* name;
        const char* json;
        std::string type;
        std::map<std::string, std::int32_t> ints;
        std::map<std::string, float> floats;
        std::map<std::string, std::string> strings;
    };
    // Rules shown by these cases: kind names match in any letter case; an untyped or no_type value
    // goes to floatData when numeric, even 2, and to stringData when a string; DOUBLE is narrowed
    // into floatData; INT from 3.9 gives 3 and from -2.7 gives -2; STRING from 7 gives "7"; other
    // untyped values, missing keys, null args and typed arguments without a value are read or
    // skipped silently.
    const std::vector<Case> cases = {
        {"lower-case int, untyped string, untyped integer",
         R"({"type": "hit", "args": {"a": {"type": "int", "value": 3}, "b": {"value": "s"}, "c": {"value": 2}}})",
         "hit",
         {{"a", 3}},
         {{"c", 2.0f}},
         {{"b", "s"}}},
        {"float and double in any case",
         R"({"type": "x", "args": {"f": {"type": "Float", "value": 0.5}, "d": {"type": "DOUBLE", "value": 2}}})",
         "x",
         {},
         {{"f", 0.5f}, {"d", 2.0f}},
         {}},
        {"double narrowed to float",
         R"({"args": {"d": {"type": "double", "value": 0.1}}})", "", {}, {{"d", 0.1f}}, {}},
        {"int from a real truncates toward zero",
         R"({"args": {"n": {"type": "INT", "value": 3.9}, "m": {"type": "INT", "value": -2.7}}})",
         "",
         {{"n", 3}, {"m", -2}},
         {},
         {}},
        {"string from a number",
         R"({"args": {"s": {"type": "string", "value": 7}}})", "", {}, {}, {{"s", "7"}}},
        {"explicit no type",
         R"({"args": {"r": {"type": "no_type", "value": 1.5}, "t": {"type": "NO_TYPE", "value": "x"}}})",
         "",
         {},
         {{"r", 1.5f}},
         {{"t", "x"}}},
        {"untyped values that are neither number nor string are skipped",
         R"({"args": {"b": {"value": true}, "n": {"value": null}, "a": {"value": [1]}, "o": {"value": {}},
                     "k": {}, "z": null}})",
         "",
         {},
         {},
         {}},
        {"no keys at all", R"({})", "", {}, {}, {}},
        {"null args", R"({"type": "y", "args": null})", "y", {}, {}, {}},
        {"typed arguments without value read JSON null as zero or empty",
         R"({"args": {"f": {"type": "FLOAT"}, "i": {"type": "INT"}, "s": {"type": "STRING"}}})",
         "",
         {{"i", 0}},
         {{"f", 0.0f}},
         {{"s", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Each parse must leave manager and dispatcher unset and log no entry at all.
        Event e(parseJson(c.json));
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.intData, c.ints);
        EXPECT_EQ(e.floatData, c.floats);
        EXPECT_EQ(e.stringData, c.strings);
        EXPECT_EQ(e.manager, nullptr);
        EXPECT_EQ(e.dispatcher, nullptr);
        EXPECT_TRUE(log.entries().empty());
    }
}

TEST(EventJson, ReportsAndSkipsWhatCannotBeRead) {
    struct Case {
        const char* name;
        const char* json;
        std::string error;
        bool keepsOtherArgument;
    };
    // Spliced in at "OK", this valid INT argument shows whether a bad neighbour stops the rest of
    // the arguments from being read.
    const std::string ok = R"("ok": {"type": "INT", "value": 1})";
    // An unreadable value, a non-object argument or an unknown or non-string kind skips only that
    // argument; an event type that is not a string is ignored while arguments are still read; args
    // or a root that is not an object drops every argument. 3000000000 is above 2147483647, the
    // largest int32, so it cannot be read as INT.
    const std::vector<Case> cases = {
        {"float from a string", R"({"args": {"f": {"type": "FLOAT", "value": "fast"}, OK}})",
         "Event argument \"f\" skipped: its value cannot be read as FLOAT", true},
        {"double from an array", R"({"args": {"d": {"type": "double", "value": [1]}, OK}})",
         "Event argument \"d\" skipped: its value cannot be read as DOUBLE", true},
        {"int from a string", R"({"args": {"i": {"type": "INT", "value": "3"}, OK}})",
         "Event argument \"i\" skipped: its value cannot be read as INT", true},
        {"int out of range", R"({"args": {"i": {"type": "INT", "value": 3000000000}, OK}})",
         "Event argument \"i\" skipped: its value cannot be read as INT", true},
        {"int from an object", R"({"args": {"i": {"type": "INT", "value": {"v": 1}}, OK}})",
         "Event argument \"i\" skipped: its value cannot be read as INT", true},
        {"string from an array", R"({"args": {"s": {"type": "STRING", "value": ["a"]}, OK}})",
         "Event argument \"s\" skipped: its value cannot be read as STRING", true},
        {"argument that is not an object", R"({"args": {"a": 5, OK}})",
         "Event argument \"a\" skipped: it is not an object", true},
        {"boolean kind", R"({"args": {"b": {"type": "BOOL", "value": true}, OK}})", "Invalid argument type", true},
        {"lower-case boolean kind", R"({"args": {"b": {"type": "boolean", "value": 1}, OK}})",
         "Invalid argument type", true},
        {"kind that is a number", R"({"args": {"b": {"type": 5, "value": 1}, OK}})", "Invalid argument type", true},
        {"kind that is null", R"({"args": {"b": {"type": null, "value": 1}, OK}})", "Invalid argument type", true},
        {"kind that is an object", R"({"args": {"b": {"type": {}, "value": 1}, OK}})", "Invalid argument type",
         true},
        {"event type that is an object", R"({"type": {"x": 1}, "args": {OK}})",
         "Event \"type\" ignored: it is not a string", true},
        {"args that is an array", R"({"type": "t", "args": [1, 2]})",
         "Event \"t\" arguments skipped: \"args\" is not an object", false},
        {"args that is a number", R"({"type": "t", "args": 4})",
         "Event \"t\" arguments skipped: \"args\" is not an object", false},
        {"root that is an array", R"([{"type": "t"}])", "Event skipped: its JSON is not an object", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string json = c.json;
        auto at = json.find("OK");
        if (at != std::string::npos) {
            // Only the first "OK" is replaced; no case holds more than one.
            json.replace(at, 2, ok);
        }
        LogCapture log;
        Event e(parseJson(json));
        // Each case must log exactly one error, with exactly this text.
        EXPECT_EQ(log.texts(Log::Level::Error), std::vector<std::string>{c.error});
        using Ints = std::map<std::string, std::int32_t>;
        // Cases that drop every argument lose "ok" as well.
        const Ints expected = c.keepsOtherArgument ? Ints{{"ok", 1}} : Ints{};
        EXPECT_EQ(e.intData, expected);
        EXPECT_TRUE(e.floatData.empty());
        EXPECT_TRUE(e.stringData.empty());
    }
}

TEST(EventJsonDeathTest, UnreadableArgumentEndsTheProgramWhenErrorsAreFatal) {
    // EXPECT_EXIT runs the block in a child process, so setting Log::throwOnError there leaves the
    // flag unchanged for other tests; with it set, an unreadable argument ends the process with
    // exit code 1 and the message on standard error.
    EXPECT_EXIT(
        {
            Log::throwOnError = true;
            Event e(parseJson(R"({"args": {"b": {"type": "BOOL", "value": true}}})"));
        },
        testing::ExitedWithCode(1), "Invalid argument type");
    // Here only the argument's quoted name needs to appear in the output.
    EXPECT_EXIT(
        {
            Log::throwOnError = true;
            Event e(parseJson(R"({"args": {"speed": {"type": "FLOAT", "value": "fast"}}})"));
        },
        testing::ExitedWithCode(1), "\"speed\"");
}
