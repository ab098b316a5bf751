#include "GLContext.h"

#include "rendering/DrawState.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// GLFW's own words for the last failure, so a missing context says why.
std::string lastFailure;

void recordGlfwError(int code, const char* description) {
    lastFailure = "GLFW error " + std::to_string(code) + ": " + (description != nullptr ? description : "");
}

bool tryGLContextWindow(int w, int h, GLFWwindow** window) {
    lastFailure = "no GLFW error reported";
    if (!glfwInit()) {
        lastFailure = "glfwInit failed; " + lastFailure;
        return false;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    *window = glfwCreateWindow(w, h, "test", nullptr, nullptr);
    if (*window == nullptr) {
        lastFailure = "glfwCreateWindow failed; " + lastFailure;
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(*window);
    glewExperimental = GL_TRUE;
    const GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK) {
        lastFailure = std::string("glewInit failed: ") + reinterpret_cast<const char*>(glewGetErrorString(glewStatus));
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

} // namespace

const std::string& glContextFailure() {
    return lastFailure;
}

bool makeGLContextWindow(int w, int h, GLFWwindow** window) {
    const GLFWerrorfun previous = glfwSetErrorCallback(recordGlfwError);
    const bool made = tryGLContextWindow(w, h, window);
    glfwSetErrorCallback(previous);
    return made;
}

void requireGLContextWindow(int w, int h, GLFWwindow** window) {
    if (makeGLContextWindow(w, h, window)) {
        return;
    }
    ADD_FAILURE() << "no OpenGL context: " << glContextFailure();
    // The fixtures' SetUp goes on and their TearDown releases GL objects, all
    // through GL entry points that stay null without a context. The failure is
    // reported above; the test's process (one per test case) ends here.
    std::fprintf(stderr, "No OpenGL context (%s): the test process ends here.\n", glContextFailure().c_str());
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

void GLContextTest::SetUp() {
    requireGLContextWindow(width, height, &window);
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
