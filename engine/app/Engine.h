#pragma once

#include "app/HeadsetRuntime.h"
#include "core/Configuration.h"
#include "core/Platform.h"

#include <string>

namespace orva {

extern std::string title;
// The focus gate: the current scene is updated only while it is set.
extern bool hasFocus;
extern bool hmdActive;
extern ovrSession* hmdSession;
extern ovrHmdDesc hmdDescription;
// The smallest window the game can be played in, which a game sets before
// initialize: a smaller configured size is raised to it (with a warning) and
// the player cannot make the window smaller. 0 x 0, the default, sets no bound.
extern Configuration::Resolution minimumWindowSize;
// What the open window is held to: the minimum within the size it opened at,
// which its monitor may have cut; a side of 0 holds nothing.
extern Configuration::Resolution smallestWindowHeld;

// Brings the engine up: data folders, configuration, GLFW, the window and its
// context, GLEW and FreeType. Returns with the window open, or ends the program.
void initialize();

// Takes down what initialize brought up; afterwards initialize may run again.
void destruct();

GLFWwindow* initWindow();

void initializeLibOVR();

} // namespace orva
