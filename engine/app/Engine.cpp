#include "app/Engine.h"

#include "assets/Scenario.h"
#include "audio/NodeOpenAL.h"
#include "audio/OpenAL_Sound.h"
#include "app/Callbacks.h"
#include "core/Configuration.h"
#include "app/Display.h"
#include "app/GLDriver.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Random.h"
#include "core/StandardStreams.h"
#include "core/Transform.h"
#include "rendering/DrawState.h"
#include "ui/NodeUI.h"

#include <csignal>
#include <cstdlib>

namespace orva {

std::string title = "Quillon2";
bool hasFocus = true;
bool hmdActive = false;
ovrSession* hmdSession = nullptr;
ovrHmdDesc hmdDescription{};
Configuration::Resolution minimumWindowSize;
Configuration::Resolution smallestWindowHeld;

namespace {

const char* const settingsPath = "data/config.json";

// The monitor the configuration names; ends the program when there is none.
// This runs before the primary monitor's mode is read, which needs a monitor too.
GLFWmonitor* pickMonitor() {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    if (count == 0) {
        exitWithError("monitor error");
    }
    config.monitor = chooseMonitorIndex(config.monitor, count, settingsPath);
    return monitors[config.monitor];
}

// Shuts the headset runtime down whenever it was started, with or without a
// headset, so the session cell does not outlive it.
void shutDownLibOVR() {
    if (hmdSession == nullptr) {
        return;
    }
    if (*hmdSession != nullptr) {
        ovr_Destroy(*hmdSession);
    }
    ovr_Shutdown();
    delete hmdSession;
    hmdSession = nullptr;
    hmdActive = false;
}

} // namespace

void initialize() {
    // For a program that has not done so first thing in main.
    repairStandardStreams();
    // A write past the file-size limit then fails (EFBIG) like one on a full
    // disk, and its clean-up and message run, rather than ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    createDirectory("data");
    createDirectory("data/screenshots");
    createDirectory("data/images");

    config.load(settingsPath);
    title = config.title;

    if (config.useLibOVR) {
        initializeLibOVR();
    }

    glfwSetErrorCallback(errorCallback);
    if (!glfwInit()) {
        std::exit(EXIT_FAILURE);
    }

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_RESIZABLE, config.windowResizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, config.windowDecorated ? GLFW_TRUE : GLFW_FALSE);

    monitor = pickMonitor();
    int modeCount = 0;
    const GLFWvidmode* modes = glfwGetVideoModes(monitor, &modeCount);
    config.resolution = chooseWindowSize(config.resolution, config.fullscreen,
                                         glfwGetVideoMode(glfwGetPrimaryMonitor()), glfwGetVideoMode(monitor), modes,
                                         modeCount, minimumWindowSize, settingsPath);

    seedRandom(config.rngSeed);

    for (const auto& [name, value] : config.gain) {
        if (name == "master") {
            OpenAL_Sound::masterGain = value;
        } else {
            OpenAL_Sound::categoryGain[name] = value;
        }
    }

    window = initWindow();
    glfwMakeContextCurrent(window);

    glewExperimental = GL_TRUE;
    const GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK) {
        exitWithError(std::string("ERROR: ") + reinterpret_cast<const char*>(glewGetErrorString(glewStatus)));
    }
    // The draw path starts with nothing recorded as bound in the new context.
    DrawState::reset();

    if (FT_Init_FreeType(&freeTypeLibrary) != 0) {
        exitWithError("Couldn't initialize FreeType library");
    }

    int w = 0;
    int h = 0;
    glfwGetWindowSize(window, &w, &h);
    glfwSetCursorPos(window, w / 2, h / 2);

    Log::info("*** Orva Initialization ***");
}

GLFWwindow* initWindow() {
    // The size was worked out at start-up, full screen's mode included.
    const WindowPlan plan =
        planWindow(config.resolution, config.fullscreen, hmdActive ? &hmdDescription.Resolution : nullptr);

    GLFWwindow* created =
        glfwCreateWindow(plan.width, plan.height, title.c_str(), plan.fullscreen ? monitor : nullptr, nullptr);
    if (created == nullptr) {
        glfwTerminate();
        exitWithError("some sort of window error?");
    }

    if (!plan.fullscreen) {
        int monitorX = 0;
        int monitorY = 0;
        glfwGetMonitorPos(monitor, &monitorX, &monitorY);
        if (const auto position =
                centredPosition(monitorX, monitorY, glfwGetVideoMode(monitor), plan.width, plan.height)) {
            glfwSetWindowPos(created, position->x, position->y);
        }
    }

    smallestWindowHeld = smallestWindowFor(minimumWindowSize, {plan.width, plan.height});
    const auto limit = [](int side) { return side > 0 ? side : GLFW_DONT_CARE; };
    glfwSetWindowSizeLimits(created, limit(smallestWindowHeld.x), limit(smallestWindowHeld.y), GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
    // The limits are only a request to a window manager; without one they hold nothing.
    glfwSetWindowSizeCallback(created, windowSizeCallback);

    glfwSetInputMode(created, GLFW_CURSOR, cursorMode);
    setInputCallbacks(created, true);
    glfwSetWindowFocusCallback(created, focusCallback);
    return created;
}

void initializeLibOVR() {
    ovr_Initialize();
    hmdSession = new ovrSession(nullptr);
    ovrGraphicsLuid adapter;
    ovr_Create(hmdSession, &adapter);
    hmdDescription = ovr_GetHmdDesc(*hmdSession);
    hmdActive = hmdDescription.Type != 0;
}

void destruct() {
    Scenario::destructDefaultAssets();
    // The user interface's shared shader and collider mesh, then the indicator's.
    NodeUI::releaseSharedResources();
    Transform::releaseIndicator();

    if (window != nullptr) {
        setInputCallbacks(window, false);
        glfwSetWindowFocusCallback(window, nullptr);
        glfwSetWindowSizeCallback(window, nullptr);
        glfwDestroyWindow(window);
        window = nullptr;
    }
    monitor = nullptr;
    keepGLDriverLoaded();
    glfwTerminate();

    shutDownLibOVR();

    if (freeTypeLibrary != nullptr) {
        FT_Done_FreeType(freeTypeLibrary);
        freeTypeLibrary = nullptr;
    }

    closeDevice();

    // A later start-up opens its window with the gate open.
    hasFocus = true;
    smallestWindowHeld = {};
    Mouse::getInstance().active = true;

    Log::info("*** Orva Destruction ***");
}

} // namespace orva
