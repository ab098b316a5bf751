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

    void load(const std::string& path);
    void save(const std::string& path) const;

    // The GL enum of a texture filter name; any other name ends the program.
    static GLenum scaleModeFromString(const std::string& name);
};

extern Configuration config;

} // namespace orva
