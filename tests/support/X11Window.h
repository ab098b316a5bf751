#pragma once

#include <string>
#include <utility>

struct GLFWwindow;

// A GLFW window as its X server sees it: what the server holds for it, and
// input sent through the server as the player's arrives.

// The window's title as the X server holds it.
std::string windowTitle(GLFWwindow* window);

// The smallest size the window asks its window manager to keep it at when the
// player resizes it (the size hints the X server holds); 0 x 0 when it asks none.
struct WindowSizeHint {
    int width = 0;
    int height = 0;
};
WindowSizeHint windowMinimumSize(GLFWwindow* window);

// Resizes the window through the X server, as a player's drag does where no
// window manager steps in, and waits until the server has done it.
void resizeWindow(GLFWwindow* window, int width, int height);

// The window's width and height as the X server holds them.
std::pair<int, int> windowSizeOnServer(GLFWwindow* window);

// The window's width and height as GLFW holds them.
std::pair<int, int> windowSizeInGlfw(GLFWwindow* window);

// Lets GLFW take the X server's events, as the loop's polls would, until the
// window stands at that size both for GLFW and on the server; bounded, for a
// size that never comes.
void waitForWindowSize(GLFWwindow* window, const std::pair<int, int>& size);

// A key event of type KeyPress or KeyRelease for the key symbol.
void sendKey(GLFWwindow* window, unsigned long keySymbol, int type);

// A left click as the X server delivers an instant one: press and release at
// once, at x, y in the window.
void sendClick(GLFWwindow* window, int x, int y);

// Moves the X server's pointer, as the player's hand does: the server reports
// it as motion. To x, y in the window (GLFW moves it only while the window has
// the focus), or by dx, dy from where it stands.
void movePointerTo(GLFWwindow* window, int x, int y);
void movePointerBy(int dx, int dy);
