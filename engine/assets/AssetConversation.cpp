/*
 * Wraps a Conversation built from the entry's whole JSON; the asset owns and deletes it, and load
 * or unload only change the loaded flag.
 */
#include "assets/AssetConversation.h"

#include "assets/Conversation.h"

AssetConversation::AssetConversation(Json::Value json, Scenario* scenario)
    : Asset(json, scenario), conversation(new Conversation(json, scenario)) {}

AssetConversation::~AssetConversation() {
    delete conversation;
}

AssetConversation* AssetConversation::create(Json::Value json, Scenario* scenario) {
    return new AssetConversation(json, scenario);
}

void AssetConversation::load() {
    NodeLoadable::load();
}

void AssetConversation::unload() {
    NodeLoadable::unload();
}
