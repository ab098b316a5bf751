#include <GLFW/glfw3.h>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

// Mesa's software driver keeps a few blocks alive through its own globals once
// it has drawn. glfwTerminate unloads the driver, those globals vanish, and
// LeakSanitizer reports the blocks as leaks of a module it can no longer name.
// Every test binary therefore goes through this glfwTerminate, which pins the
// loaded driver in memory before the real one runs.

namespace {

void pinGLDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (std::strstr(info->dlpi_name, "_dri.so") != nullptr) {
                // The handle is deliberately kept: NODELETE is what we want from it.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

} // namespace

extern "C" void glfwTerminate() {
    pinGLDrivers();
    using Terminate = void (*)();
    static const auto realTerminate = reinterpret_cast<Terminate>(dlsym(RTLD_NEXT, "glfwTerminate"));
    if (realTerminate != nullptr) {
        realTerminate();
    }
}
