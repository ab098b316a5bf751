#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <ft2build.h>
#include FT_FREETYPE_H

// The handles that start-up makes and the whole engine reads: the window, its
// monitor, the FreeType library and the cursor mode. Start-up and shut-down
// (the application layer) set them; null until then.
namespace orva {

extern GLFWwindow* window;
extern GLFWmonitor* monitor;
extern FT_Library freeTypeLibrary;
// The cursor mode the window gets at creation and whenever it regains focus.
extern int cursorMode;

} // namespace orva
