#include "core/Configuration.h"

#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/Log.h"

#include <cctype>
#include <ctime>
#include <json/json.h>
#include <memory>
#include <sstream>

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
    // A side of the wrong kind (reported) leaves no usable size: the default
    // stands whole, rather than half of one that no window could take.
    const Json::Value* y = findMember(*member, "y");
    const Json::Value* x = findMember(*member, "x");
    if (y != nullptr && !isIntLike(*y)) {
        reportWrongType("resolution.y");
        return result;
    }
    if (x != nullptr && !isIntLike(*x)) {
        reportWrongType("resolution.x");
        return result;
    }
    result.y = y != nullptr ? y->asInt() : 0;
    result.x = x != nullptr ? x->asInt() : 0;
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

bool blank(const std::string& text) {
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// Both sides 0 (90 % of the monitor) or both at least 1; GLFW asserts on a
// negative side and refuses a zero one.
bool usableResolution(const Configuration::Resolution& r) {
    return (r.x == 0 && r.y == 0) || (r.x >= 1 && r.y >= 1);
}

} // namespace

void Configuration::load(const std::string& path) {
    const std::string settingsFile = "Settings file \"" + path + "\"";
    const std::string resetAdvice = "Correct it, or delete it to start again with the default settings.";
    const FileRead read = readRegularFile(path, jsonFile);
    // Only a file that is not there gets the defaults: one that is there but
    // cannot be read is the player's, and is never replaced.
    if (!read.ok && !read.missing()) {
        Log::error("File \"" + path + "\" " + read.problem + " " +
                   (read.opened ? resetAdvice
                                : "Let this user read it, or delete it to start again with the default settings."));
        return;
    }
    // Empty or nothing but white space: what a write cut short may leave.
    const bool empty = read.ok && blank(read.content);
    if (!read.ok || empty) {
        fullscreen = false;
        resolution = Resolution{};
        fps = defaultFps;
        std::string problem;
        if (!save(path, &problem)) {
            Log::error(settingsFile +
                       (empty ? " is empty and the default settings could not be written to it: "
                              : " does not exist and the default settings could not be written: ") +
                       problem + ". Check that its folder exists, lets this user write and has room on its disk.");
            return;
        }
        if (empty) {
            Log::warn(settingsFile + " was empty; it now holds the default settings.");
        }
    }

    Json::Value root;
    if (!readJsonFile(path, root, resetAdvice)) {
        return;
    }
    // Member look-ups on anything but an object would throw inside JsonCpp.
    if (!root.isObject()) {
        Log::error("Configuration file \"" + path + "\" does not hold a JSON object");
        return;
    }

    fullscreen = readBool(root, "fullscreen", false);
    resolution = readResolution(root);
    if (!usableResolution(resolution)) {
        Log::error(settingsFile + ": \"resolution\" is " + std::to_string(resolution.x) + " x " +
                   std::to_string(resolution.y) +
                   "; give a width and a height of at least 1, or 0 x 0 for 90 % of the monitor.");
        resolution = Resolution{};
    }
    fps = readDouble(root, "fps", defaultFps);
    // Too low a rate would keep the loop from stepping (and from seeing a
    // window close); too high a one makes every step too short to move time.
    if (!isUsableFps(fps)) {
        Log::error(settingsFile + ": \"fps\" is " + numberText(fps) + "; it must be from " + numberText(minFps) +
                   " to " + numberText(maxFps) + " steps per second (" + numberText(defaultFps) +
                   " is the default).");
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

bool Configuration::save(const std::string& path, std::string* problem) const {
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

    Json::StreamWriterBuilder builder;
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::ostringstream text;
    writer->write(root, &text);
    // Never truncated in place: a crash mid-write leaves the old file whole.
    return writeFileAtomically(path, text.str(), problem);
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
