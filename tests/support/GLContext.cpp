#include "GLContext.h"

#include "rendering/DrawState.h"

bool makeGLContextWindow(int w, int h, GLFWwindow** window) {
    if (!glfwInit()) {
        return false;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    *window = glfwCreateWindow(w, h, "test", nullptr, nullptr);
    if (*window == nullptr) {
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(*window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        glfwDestroyWindow(*window);
        glfwTerminate();
        *window = nullptr;
        return false;
    }
    glGetError(); // GLEW may leave an enum error behind on core-less contexts
    // A new context has nothing bound, whatever the draw state recorded in an earlier one.
    DrawState::reset();
    return true;
}

void GLContextTest::SetUp() {
    ASSERT_TRUE(makeGLContextWindow(width, height, &window)) << "no OpenGL context (is DISPLAY set?)";
    glViewport(0, 0, width, height);
}

void GLContextTest::TearDown() {
    if (window != nullptr) {
        glfwDestroyWindow(window);
        window = nullptr;
    }
    glfwTerminate();
}

std::array<std::uint8_t, 4> GLContextTest::pixel(int x, int y) const {
    std::array<std::uint8_t, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::vector<std::uint8_t> GLContextTest::readPixels(int w, int h) const {
    std::vector<std::uint8_t> data(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    return data;
}
