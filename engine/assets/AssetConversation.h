#pragma once

#include "assets/Asset.h"

class Conversation;

// A conversation built from its whole entry. Loading only flips the flag.
class AssetConversation : public Asset {
public:
    // Owned.
    Conversation* conversation = nullptr;

    AssetConversation(Json::Value json, Scenario* scenario);
    ~AssetConversation() override;

    static AssetConversation* create(Json::Value json, Scenario* scenario);

    void load() override;
    void unload() override;
};
