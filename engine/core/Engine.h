#pragma once

#include "core/HeadsetRuntime.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <string>

namespace orva {

extern GLFWwindow* window;
extern GLFWmonitor* monitor;
extern std::string title;
extern FT_Library freeTypeLibrary;
// The cursor mode the window gets at creation and whenever it regains focus.
extern int cursorMode;
// The focus gate: the current scene is updated only while it is set.
extern bool hasFocus;
extern bool hmdActive;
extern ovrSession* hmdSession;
extern ovrHmdDesc hmdDescription;

// Brings the engine up: data folders, configuration, GLFW, the window and its
// context, GLEW and FreeType. Returns with the window open, or ends the program.
void initialize();

// Takes down what initialize brought up; afterwards initialize may run again.
void destruct();

GLFWwindow* initWindow();

void initializeLibOVR();

} // namespace orva
