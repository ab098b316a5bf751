#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

// The GLFW callbacks of the one window: errors, the focus gate, and the input
// that feeds the Keyboard and Mouse singletons.
namespace orva {

void errorCallback(int error, const char* description);

// A loss of focus that the window's own state bears out closes the gate;
// gaining the focus while it is closed arms refocusClickCallback.
void focusCallback(GLFWwindow* window, int focused);

// While the gate is closed: a click inside the window opens it again and
// the Mouse takes the pointer's position there; the click is no input.
void refocusClickCallback(GLFWwindow* window, int button, int action, int modifiers);

// Puts a window made smaller than smallestWindowHeld back to that size, on
// the sides that went under it: a window manager keeps the size limits
// itself, but without one (or with one that ignores them) a player could
// shrink the window until the game's controls fall outside it.
void windowSizeCallback(GLFWwindow* window, int width, int height);

void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
void mouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
void cursorPositionCallback(GLFWwindow* window, double x, double y);
void scrollCallback(GLFWwindow* window, double xoffset, double yoffset);

// Installs or removes (install false) the key, mouse-button, cursor and scroll callbacks.
void setInputCallbacks(GLFWwindow* window, bool install);

} // namespace orva
