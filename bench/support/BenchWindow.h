#pragma once

#include <initializer_list>
#include <utility>

struct GLFWwindow;

// Milliseconds on the steady clock.
double nowMs();

// Starts GLFW and opens a window of that size and title, given the hints
// (pairs of a GLFW hint and its value) besides GL 3, with its context current,
// GLEW started and orva::window set. Says why on standard error and gives
// null when it cannot.
GLFWwindow* openBenchWindow(int width, int height, const char* title,
                            std::initializer_list<std::pair<int, int>> hints);

// Releases the transform indicator, then closes the window and GLFW.
void closeBenchWindow(GLFWwindow* window);
