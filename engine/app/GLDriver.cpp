#include "app/GLDriver.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace orva {

void keepGLDriverLoaded() {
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

} // namespace orva
