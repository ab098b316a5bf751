/*
 * Checks that "assets" in the working folder is a directory; returns "" if so, otherwise a message
 * naming the folder, with its path when getcwd succeeds.
 */
#include "WorkingFolder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tower {

std::string workingFolderProblem() {
    struct stat status {};
    if (::stat("assets", &status) == 0 && S_ISDIR(status.st_mode)) {
        return "";
    }
    std::string folder = "the working folder";
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) != nullptr) {
        folder += " (" + std::string(buffer) + ")";
    }
    return "assets/ was not found in " + folder +
           ": start the game with scripts/run.sh, or run it from the repository root.";
}

} // namespace tower
