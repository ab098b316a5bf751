/*
 * Opens and closes the single GLFW window a bench draws into. While it is open, its GL context is
 * current, GLEW is loaded and orva::window points at it; nowMs gives timestamps for timing.
 */
#include "BenchWindow.h"

#include "core/Platform.h"
#include "core/Transform.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <chrono>
#include <cstdio>

double nowMs() {
    using Clock = std::chrono::steady_clock;
    // The steady clock's epoch is arbitrary, so only the difference between two readings means
    // anything.
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

GLFWwindow* openBenchWindow(int width, int height, const char* title,
                            std::initializer_list<std::pair<int, int>> hints) {
    if (!glfwInit()) {
        std::fprintf(stderr, "GLFW could not start (is DISPLAY set?)\n");
        return nullptr;
    }
    // This is set before the caller's hints, so a caller hint for the major version replaces 3.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    for (const auto& [hint, value] : hints) {
        glfwWindowHint(hint, value);
    }
    GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "no window\n");
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "GLEW could not start\n");
        return nullptr;
    }
    orva::window = window;
    return window;
}

void closeBenchWindow(GLFWwindow* window) {
    // This runs while the window and its context still exist, before either is destroyed.
    Transform::releaseIndicator();
    orva::window = nullptr;
    glfwDestroyWindow(window);
    glfwTerminate();
}
