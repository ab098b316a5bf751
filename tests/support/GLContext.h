#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <array>
#include <cstdint>
#include <string>
#include <gtest/gtest.h>
#include <vector>

// A real OpenGL context: a hidden GLFW window under Xvfb with Mesa's software
// renderer. Only the major version 3 is hinted, which gives a compatibility
// context where GLSL 150, quads and the alpha test work.
class GLContextTest : public ::testing::Test {
protected:
    static constexpr int width = 64;
    static constexpr int height = 64;

    GLFWwindow* window = nullptr;

    void SetUp() override;
    void TearDown() override;

    // RGBA of one pixel of the current read buffer; (0, 0) is the bottom left.
    std::array<std::uint8_t, 4> pixel(int x, int y) const;
    // Whole frame, bottom row first, 4 bytes a pixel.
    std::vector<std::uint8_t> readPixels(int w, int h) const;
};

// Same check expressed as a free function, for tests that make their own window.
bool makeGLContextWindow(int width, int height, GLFWwindow** window);
// Why the last makeGLContextWindow failed: the step and GLFW's or GLEW's message.
const std::string& glContextFailure();
// For fixtures: a window with a current context, or a reported failure that
// ends the test's process before anything can call GL without a context.
void requireGLContextWindow(int width, int height, GLFWwindow** window);
