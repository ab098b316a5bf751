#include "core/Configuration.h"

#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/Log.h"

#include <cctype>
#include <cerrno>
#include <ctime>
#include <json/json.h>
#include <memory>
#include <sstream>
#include <utility>

namespace orva {

Configuration config;

namespace {

// The texture filter names the settings take, in the order messages list them.
const std::pair<const char*, GLenum> scaleModes[] = {
    {"GL_NEAREST", GL_NEAREST},
    {"GL_LINEAR", GL_LINEAR},
    {"GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
    {"GL_LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
    {"GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
    {"GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR},
};

const GLenum* findScaleMode(const std::string& name) {
    for (const auto& mode : scaleModes) {
        if (name == mode.first) {
            return &mode.second;
        }
    }
    return nullptr;
}

// A value of the right kind that the setting cannot take; the default
// stands in where errors do not end the program.
void refuseSetting(const JsonSource& source, const std::string& key, const std::string& shown,
                   const std::string& accepted, const std::string& fallback) {
    Log::error(source.where + ": \"" + key + "\" is " + shown + ", but it must be " + accepted +
               "; the file is refused. Fix the value, or remove the key for the default " + fallback + ".");
}

GLenum readScaleMode(const Json::Value& root, const std::string& key, const std::string& fallback,
                     const JsonSource& source) {
    const std::string name = readString(root, key, fallback, source);
    if (const GLenum* mode = findScaleMode(name)) {
        return *mode;
    }
    std::string accepted;
    for (const auto& mode : scaleModes) {
        accepted += (accepted.empty() ? "one of \"" : ", \"") + std::string(mode.first) + "\"";
    }
    refuseValue(source.where, "\"" + key + "\"", accepted, Json::Value(name),
                "Fix the value, or remove the key for the default \"" + fallback + "\".");
    return *findScaleMode(fallback);
}

Configuration::Resolution readResolution(const Json::Value& root, const JsonSource& source) {
    const Json::Value* member = readObject(root, "resolution", "an object of \"x\" and \"y\"",
                                           "the default 0 x 0 (90 % of the monitor)", source);
    if (member == nullptr) {
        return {};
    }
    // Removing one side would leave a size no window can take.
    const JsonSource sides =
        source.within("resolution", "Fix the value, or remove \"resolution\" for 90 % of the monitor.");
    // A side is 0 (with the other 0 too: 90 % of the monitor) or more. Half a
    // size is no size: a side refused leaves the default whole, and the other
    // is not read.
    const auto readSide = [&](const char* name, int& side) {
        side = readInt(*member, name, 0, sides, 0);
        const Json::Value* value = findMember(*member, name);
        return value == nullptr || (value->isInt() && value->asInt() >= 0);
    };
    Configuration::Resolution read;
    if (!readSide("y", read.y) || !readSide("x", read.x)) {
        return {};
    }
    return read;
}

void readGains(const Json::Value& root, std::map<std::string, float>& gain, const JsonSource& source) {
    for (const char* name : {"other", "sfx", "music", "voice", "master"}) {
        gain[name] = 1.0f;
    }
    // The program writes null here when it has no gain of its own to keep.
    const Json::Value* written = findMember(root, "gain");
    if (written != nullptr && written->isNull()) {
        return;
    }
    const Json::Value* member =
        readObject(root, "gain", "an object of gains from 0 to 1 by name", "the default gains of 1", source);
    if (member == nullptr) {
        return;
    }
    const JsonSource gains = source.within("gain");
    for (const std::string& name : member->getMemberNames()) {
        const double value = readDouble(*member, name, 1.0, gains);
        // Past 1 a sound would clip; below 0 it means nothing.
        if (!(value >= 0.0 && value <= 1.0)) {
            refuseSetting(gains, name, numberText(value), "from 0 to 1", "1");
            gain[name] = 1.0f;
            continue;
        }
        gain[name] = static_cast<float>(value);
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

// What to do about settings that could not be written, by the reason.
std::string unwritableAdvice(const std::string& path, int error) {
    switch (error) {
    case EFBIG:
        return "The file-size limit the game runs under is too small for it: raise the limit (ulimit -f).";
    case ENOSPC:
    case EDQUOT:
        return "Make room on its disk.";
    case ENOTDIR: {
        const std::string folder = fileInPlaceOfFolder(path);
        if (!folder.empty()) {
            return "A file is in place of the folder \"" + folder +
                   "\": move that file away, and the game makes the folder at its next start.";
        }
        break;
    }
    default:
        break;
    }
    return adviceFor(error, "Check that its folder exists, lets this user write and has room on its disk.");
}

// Both sides 0 (90 % of the monitor) or both at least 1; GLFW asserts on a
// negative side and refuses a zero one.
bool usableResolution(const Configuration::Resolution& r) {
    return (r.x == 0 && r.y == 0) || (r.x >= 1 && r.y >= 1);
}

} // namespace

void Configuration::load(const std::string& path) {
    const JsonSource settings("Settings file \"" + path + "\"", JsonSource::AsWritten);
    const std::string startAgain = "delete it to start again with the default settings.";
    const std::string resetAdvice = "Correct it, or " + startAgain;
    const FileRead read = readRegularFile(path, jsonFile);
    // Only a file that is not there gets the defaults: one that is there but
    // cannot be read is the player's, and is never replaced.
    if (!read.ok && !read.missing()) {
        // Reading it may be the player's to allow; nothing can be read from a
        // pipe, a socket or a link that leads round in a loop.
        Log::error(withAdviceFor("File \"" + path + "\" " + read.problem, read.error,
                                 read.denied()  ? "Let this user read it, or " + startAgain
                                 : read.regular ? resetAdvice
                                                : "Delete it to start again with the default settings."));
        return;
    }
    // Empty or nothing but white space: what a write cut short may leave.
    const bool empty = read.ok && blank(read.content);
    if (!read.ok || empty) {
        fullscreen = false;
        resolution = Resolution{};
        fps = defaultFps;
        std::string problem;
        int error = 0;
        if (!save(path, &problem, &error)) {
            Log::error(settings.where +
                       (empty ? " is empty and the default settings could not be written to it: "
                              : " does not exist and the default settings could not be written: ") +
                       problem + ". " + unwritableAdvice(path, error));
            return;
        }
        if (empty) {
            Log::warn(settings.where + " was empty; it now holds the default settings.");
        }
    }

    // The text read above, unless the defaults were written since.
    Json::Value root;
    if (!read.ok || empty) {
        if (!readJsonFile(path, root, resetAdvice)) {
            return;
        }
    } else {
        Log::info("File \"" + path + "\" read.");
        if (!parseJsonText(path, read.content, root, resetAdvice)) {
            return;
        }
    }
    // Member look-ups on anything but an object would throw inside JsonCpp.
    if (!root.isObject()) {
        refuseValue(settings.where, "the whole file", "an object of settings", root, resetAdvice);
        return;
    }

    fullscreen = readBool(root, "fullscreen", false, settings);
    resolution = readResolution(root, settings);
    if (!usableResolution(resolution)) {
        Log::error(settings.where + ": \"resolution\" is " + std::to_string(resolution.x) + " x " +
                   std::to_string(resolution.y) +
                   ", but a window needs a width and a height of at least 1; the file is refused. Fix the value, or "
                   "remove \"resolution\" for 90 % of the monitor.");
        resolution = Resolution{};
    }
    fps = readDouble(root, "fps", defaultFps, settings);
    // Too low a rate would keep the loop from stepping (and from seeing a
    // window close); too high a one makes every step too short to move time.
    if (!isUsableFps(fps)) {
        refuseSetting(settings, "fps", numberText(fps),
                      "from " + numberText(minFps) + " to " + numberText(maxFps) + " steps per second",
                      numberText(defaultFps));
        fps = defaultFps;
    }
    rngSeed = readInt(root, "rngSeed", 0, settings);
    monitor = readInt(root, "monitor", 0, settings);
    useLibOVR = readBool(root, "useLibOVR", false, settings);
    nodeCounting = readBool(root, "nodeCounting", false, settings);
    generateMipmapsDefault = readBool(root, "generateMipmapsDefault", true, settings);
    scaleModeMagDefault = readScaleMode(root, "scaleModeMagDefault", "GL_LINEAR", settings);
    scaleModeMinDefault = readScaleMode(root, "scaleModeMinDefault", "GL_LINEAR_MIPMAP_LINEAR", settings);
    windowDecorated = readBool(root, "windowDecorated", true, settings);
    windowResizable = readBool(root, "windowResizable", true, settings);
    title = readString(root, "title", "Untitled", settings);
    readGains(root, gain, settings);

    if (rngSeed < 0) {
        rngSeed = static_cast<int>(std::time(nullptr));
    }
}

bool Configuration::save(const std::string& path, std::string* problem, int* error) const {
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
    return writeFileAtomically(path, text.str(), problem, error);
}

GLenum Configuration::scaleModeFromString(const std::string& name) {
    const GLenum* mode = findScaleMode(name);
    if (mode == nullptr) {
        exitWithError("invalid scale mode");
    }
    return *mode;
}

} // namespace orva
