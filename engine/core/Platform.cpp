/*
 * Defines the shared platform handles; cursorMode defaults to a disabled (captured) cursor.
 */
#include "core/Platform.h"

namespace orva {

GLFWwindow* window = nullptr;
GLFWmonitor* monitor = nullptr;
FT_Library freeTypeLibrary = nullptr;
int cursorMode = GLFW_CURSOR_DISABLED;

} // namespace orva
