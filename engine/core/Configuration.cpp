#include "core/Configuration.h"

#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/Log.h"

#include <ctime>
#include <fstream>
#include <json/json.h>
#include <memory>

namespace orva {

Configuration config;

namespace {

// A value of the wrong kind must not reach JsonCpp's converters, which throw
// (or quietly turn 3 into "3"); these say which kinds stand for each setting.
bool isBoolLike(const Json::Value& v) {
    return v.isBool() || v.isNumeric();
}

bool isIntLike(const Json::Value& v) {
    return v.isNumeric() && v.isConvertibleTo(Json::intValue);
}

bool isNumber(const Json::Value& v) {
    return v.isNumeric();
}

bool isText(const Json::Value& v) {
    return v.isString();
}

void reportWrongType(const std::string& key) {
    Log::error("Configuration key \"" + key + "\" has the wrong type");
}

// The member when present and of an accepted kind; a wrong kind is reported.
const Json::Value* acceptedMember(const Json::Value& object, const std::string& key, const std::string& shownKey,
                                  bool (*accepts)(const Json::Value&)) {
    const Json::Value* member = findMember(object, key);
    if (member == nullptr) {
        return nullptr;
    }
    if (!accepts(*member)) {
        reportWrongType(shownKey);
        return nullptr;
    }
    return member;
}

bool readBool(const Json::Value& object, const std::string& key, bool fallback) {
    const Json::Value* member = acceptedMember(object, key, key, isBoolLike);
    return member != nullptr ? member->asBool() : fallback;
}

int readInt(const Json::Value& object, const std::string& key, const std::string& shownKey, int fallback) {
    const Json::Value* member = acceptedMember(object, key, shownKey, isIntLike);
    return member != nullptr ? member->asInt() : fallback;
}

double readDouble(const Json::Value& object, const std::string& key, double fallback) {
    const Json::Value* member = acceptedMember(object, key, key, isNumber);
    return member != nullptr ? member->asDouble() : fallback;
}

std::string readString(const Json::Value& object, const std::string& key, const std::string& fallback) {
    const Json::Value* member = acceptedMember(object, key, key, isText);
    return member != nullptr ? member->asString() : fallback;
}

Configuration::Resolution readResolution(const Json::Value& root) {
    Configuration::Resolution result;
    const Json::Value* member = findMember(root, "resolution");
    if (member == nullptr) {
        return result;
    }
    if (!member->isObject()) {
        reportWrongType("resolution");
        return result;
    }
    result.y = readInt(*member, "y", "resolution.y", 0);
    result.x = readInt(*member, "x", "resolution.x", 0);
    return result;
}

void readGains(const Json::Value& root, std::map<std::string, float>& gain) {
    for (const char* name : {"other", "sfx", "music", "voice", "master"}) {
        gain[name] = 1.0f;
    }
    const Json::Value* member = findMember(root, "gain");
    if (member == nullptr || member->isNull()) {
        return;
    }
    if (!member->isObject()) {
        reportWrongType("gain");
        return;
    }
    for (const std::string& name : member->getMemberNames()) {
        const Json::Value* entry = acceptedMember(*member, name, "gain." + name, isNumber);
        gain[name] = entry != nullptr ? entry->asFloat() : 1.0f;
    }
}

} // namespace

void Configuration::load(const std::string& path) {
    if (!fileExists(path)) {
        fullscreen = false;
        resolution = Resolution{};
        fps = defaultFps;
        save(path);
    }
    createFile(path);
    const std::string text = readFile(path);

    Json::Reader reader;
    Json::Value root;
    if (!reader.parse(text, root, true)) {
        Log::error("JSON parse failed: " + reader.getFormattedErrorMessages());
        return;
    }
    // Member look-ups on anything but an object would throw inside JsonCpp.
    if (!root.isObject()) {
        Log::error("Configuration file \"" + path + "\" does not hold a JSON object");
        return;
    }

    fullscreen = readBool(root, "fullscreen", false);
    resolution = readResolution(root);
    fps = readDouble(root, "fps", defaultFps);
    // A rate of zero or less would leave the fixed-step loop unable to advance.
    if (!(fps > 0.0)) {
        fps = defaultFps;
    }
    rngSeed = readInt(root, "rngSeed", "rngSeed", 0);
    monitor = readInt(root, "monitor", "monitor", 0);
    useLibOVR = readBool(root, "useLibOVR", false);
    nodeCounting = readBool(root, "nodeCounting", false);
    generateMipmapsDefault = readBool(root, "generateMipmapsDefault", true);
    scaleModeMagDefault = scaleModeFromString(readString(root, "scaleModeMagDefault", "GL_LINEAR"));
    scaleModeMinDefault = scaleModeFromString(readString(root, "scaleModeMinDefault", "GL_LINEAR_MIPMAP_LINEAR"));
    windowDecorated = readBool(root, "windowDecorated", true);
    windowResizable = readBool(root, "windowResizable", true);
    title = readString(root, "title", "Untitled");
    readGains(root, gain);

    if (rngSeed < 0) {
        rngSeed = static_cast<int>(std::time(nullptr));
    }
}

void Configuration::save(const std::string& path) const {
    Json::Value root(Json::objectValue);
    root["fullscreen"] = fullscreen;
    root["resolution"]["x"] = resolution.x;
    root["resolution"]["y"] = resolution.y;
    root["fps"] = fps;
    root["rngSeed"] = rngSeed;
    root["monitor"] = monitor;
    root["useLibOVR"] = useLibOVR;
    root["nodeCounting"] = nodeCounting;
    root["title"] = title;
    Json::Value& gains = root["gain"];
    for (const auto& entry : gain) {
        gains[entry.first] = entry.second;
    }

    // A file that cannot be opened is reported by load's createFile right after.
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open()) {
        return;
    }
    Json::StreamWriterBuilder builder;
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    writer->write(root, &out);
}

GLenum Configuration::scaleModeFromString(const std::string& name) {
    static const std::map<std::string, GLenum> modes = {
        {"GL_NEAREST", GL_NEAREST},
        {"GL_LINEAR", GL_LINEAR},
        {"GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
        {"GL_LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
        {"GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
        {"GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR},
    };
    const auto found = modes.find(name);
    if (found == modes.end()) {
        exitWithError("invalid scale mode");
    }
    return found->second;
}

} // namespace orva
