#include "GLContext.h"

#include <cstdlib>
#include <string>

// The harness itself: the context must be one where GLSL 150, quads and the
// alpha test are all available, and pixels must read back.
TEST_F(GLContextTest, GivesACompatibilityContextThatReadsBack) {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_GE(major * 10 + minor, 32);

    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_FALSE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_ALPHA_TEST);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    auto p = pixel(3, 3);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[3], 255);
}

// Without a context every GL entry point is null, and the fixtures' SetUp and
// TearDown call GL: a failed context must end the test with GLFW's reason
// before any of them runs, never go on into a null call.
TEST(GLContextDeathTest, NoContextEndsTheTestWithTheReason) {
    EXPECT_EXIT(
        {
            setenv("DISPLAY", "unix:/nonexistent-x-server", 1);
            GLFWwindow* window = nullptr;
            requireGLContextWindow(64, 64, &window);
            glViewport(0, 0, 64, 64);
        },
        testing::ExitedWithCode(1), "No OpenGL context \\(glfwInit failed; GLFW error [0-9]+: X11: .*\\)");
}
