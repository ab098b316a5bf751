#pragma once

#include "core/NodeContent.h"

#include <json/value.h>
#include <string>
#include <vector>

class Scenario;
class Dialogue;
class Option;
class Condition;

namespace orva {
class Event;
}

// Dialogue content parsed from JSON into an owned, immutable tree. Playing it
// is the game's business.
class Conversation : public virtual NodeContent {
public:
    Scenario* scenario;
    // Owned.
    std::vector<Option*> options;
    std::string id;
    // Owned.
    std::vector<Dialogue*> dialogue;

    Conversation(Json::Value json, Scenario* scenario);
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;
    ~Conversation() override;
};

// One line: who speaks, what is said, the events it raises and the conditions
// it tests. Every event carries the scenario's file as its "scenario" datum.
class Dialogue : public virtual NodeContent {
public:
    std::string speaker;
    std::vector<std::string> text;
    // Owned.
    std::vector<orva::Event*> triggers;
    // Owned.
    std::vector<Condition*> conditions;
    Scenario* scenario;

    Dialogue(Json::Value json, Scenario* scenario);
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;
    ~Dialogue() override;

private:
    friend class Conversation;
    // `where` names the line in messages about bad content.
    Dialogue(const Json::Value& json, Scenario* scenario, const std::string& where);
};

// A choice leading to another conversation.
class Option : public virtual NodeContent {
public:
    std::string label;
    std::string convoId;

    explicit Option(Json::Value json);

private:
    friend class Conversation;
    // `where` names the option in messages about bad content.
    Option(const Json::Value& json, const std::string& where);
};

// A test named by its event's type, answered by the scenario's table of
// condition implementations.
class Condition : public virtual NodeContent {
public:
    // Owned.
    orva::Event* event;
    Scenario* scenario;

    Condition(Json::Value json, Scenario* scenario);
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;
    ~Condition() override;

    // False, after an error, when the scenario has no implementation for the
    // event's type.
    virtual bool evaluate();
};
