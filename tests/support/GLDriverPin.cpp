#include "app/GLDriver.h"

#include <GLFW/glfw3.h>
#include <dlfcn.h>

// Tests that open a context of their own call glfwTerminate without the
// engine's shut-down: every test binary goes through this glfwTerminate, which
// keeps the loaded GL driver in memory before the real one runs (see
// app/GLDriver.h for why).
extern "C" void glfwTerminate() {
    orva::keepGLDriverLoaded();
    using Terminate = void (*)();
    static const auto realTerminate = reinterpret_cast<Terminate>(dlsym(RTLD_NEXT, "glfwTerminate"));
    if (realTerminate != nullptr) {
        realTerminate();
    }
}
