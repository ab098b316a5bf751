#pragma once

#include <GL/glew.h>
#include <map>
#include <string>

namespace orva {

// The settings of "data/config.json".
class Configuration {
public:
    struct Resolution {
        int x = 0;
        int y = 0;
    };

    bool fullscreen = false;
    Resolution resolution;
    double fps = 0.0;
    int rngSeed = 0;
    int monitor = 0;
    std::string title = "Untitled";
    bool useLibOVR = false;
    bool nodeCounting = false;
    bool windowDecorated = true;
    bool windowResizable = true;
    bool generateMipmapsDefault = false;
    GLenum scaleModeMagDefault = 0;
    GLenum scaleModeMinDefault = 0;
    std::map<std::string, float> gain;

    // The step rate used when the file gives none, or none that can drive the loop.
    static constexpr double defaultFps = 60.0;
    // The rates the file may give: at 1 the loop still sees a window close
    // every second; above 1000 a step is shorter than the clock can tell.
    static constexpr double minFps = 1.0;
    static constexpr double maxFps = 1000.0;
    static bool isUsableFps(double fps) { return fps >= minFps && fps <= maxFps; }

    // A file that does not exist, or an empty one (as a crash during a write
    // could leave), gets the defaults, written to it. A file that is there but
    // cannot be read (not ours to read, or no regular file) is refused and left
    // as it is. A file that does not parse, or holds more than one value, and a
    // value of the wrong kind or out of range (a filter name not in the table,
    // a gain outside 0 to 1 included) are errors naming the file and the key
    // (JsonUtils' typed reads, each value taken as written); where the program
    // goes on, the setting keeps its default.
    void load(const std::string& path);
    // Writes the file atomically (writeFileAtomically); false when it could
    // not be written, with the reason in problem and the system's error
    // number in error.
    bool save(const std::string& path, std::string* problem = nullptr, int* error = nullptr) const;

    // The GL enum of a texture filter name; any other name ends the program.
    static GLenum scaleModeFromString(const std::string& name);
};

extern Configuration config;

} // namespace orva
