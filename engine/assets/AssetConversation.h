#pragma once

#include "assets/Asset.h"

class Conversation;

// A conversation built from its whole entry. Loading only flips the flag.
class AssetConversation : public Asset {
public:
    // Owned.
    Conversation* conversation = nullptr;

    AssetConversation(Json::Value json, Scenario* scenario);
    AssetConversation(const AssetConversation&) = delete;
    AssetConversation& operator=(const AssetConversation&) = delete;
    ~AssetConversation() override;

    static AssetConversation* create(Json::Value json, Scenario* scenario);

    void load() override;
    void unload() override;
};
