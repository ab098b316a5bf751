#include "rendering/Screenshot.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Step.h"
#include "core/StringUtils.h"
#include "rendering/GLState.h"
#include "rendering/ProgrammaticTexture.h"

#include <GL/glew.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>

Screenshot::Request Screenshot::pending;

const char* const Screenshot::folder = "data/screenshots";

namespace {

// Why a shot was not saved, with what to do: the file's name, the reason
// (problem) and the system's error number of the write (0 for none).
std::string whyNotSaved(const std::string& name, const std::string& problem, int error) {
    const std::string named = "\"" + name + "\"";
    switch (error) {
    case EEXIST:
        return "something is already there under the name " + named +
               ", and it was left as it is; take the shot again for a new name.";
    case ENOSPC:
    case EDQUOT:
        return named + " could not be written (" + problem + "); make room for it on the disk.";
    case EFBIG:
        return named + " could not be written (" + problem +
               "); the file-size limit the game runs under is too small for it: raise the limit (ulimit -f).";
    case 0:
        return named + " could not be written (" + problem + ").";
    case ENOTDIR: {
        const std::string folder = orva::fileInPlaceOfFolder(name);
        if (!folder.empty()) {
            return named + " could not be written (" + problem + "); a file is in place of the folder " + folder +
                   ": move that file away, and the game makes the folder at its next start.";
        }
        break;
    }
    default:
        break;
    }
    // Where the cause is the system's, the folder is not to blame.
    const std::string advice = orva::adviceFor(error);
    if (!advice.empty()) {
        return named + " could not be written (" + problem + "). " + advice;
    }
    return named + " could not be written (" + problem + "); check that " + Screenshot::folder +
           " is a folder you may write to.";
}

} // namespace

void Screenshot::request(int width, int height) {
    const long long milliseconds = std::llround(orva::lastTimestamp * 1000.0);
    const std::string name = std::string(folder) + "/" + orva::dateTimeString() + "_" +
                             std::to_string(milliseconds) + ".png";
    // A shot never replaces a file already there: a readable one is passed over
    // quietly here, and the write itself never opens anything that is there.
    if (orva::fileExists(name)) {
        return;
    }
    pending = Request{name, width, height};
}

void Screenshot::writePending() {
    if (pending.name.empty()) {
        return;
    }
    const Request request = pending;
    pending = Request{};
    if (request.width <= 0 || request.height <= 0) {
        return;
    }
    ProgrammaticTexture* screenshot = capture(request.width, request.height);
    // A capture without pixels has been reported already.
    if (screenshot->data == nullptr) {
        delete screenshot;
        return;
    }
    std::string problem;
    int error = 0;
    // Straight into its folder, whatever became of "data/images".
    const bool saved =
        screenshot->writeImageFile(request.name, true, true, &problem, orva::IfPresent::Keep, &error);
    delete screenshot;
    if (saved) {
        Log::info("Screenshot \"" + request.name + "\" saved");
    } else {
        // A screenshot is never worth the game: the player is told where it
        // could not go, and why, and plays on.
        Log::warn("Screenshot not saved: " + whyNotSaved(request.name, problem, error));
    }
}

ProgrammaticTexture* Screenshot::capture(int width, int height) {
    auto* screenshot = new ProgrammaticTexture(false);
    screenshot->name = "Screenshot";
    screenshot->setSize(static_cast<unsigned>(width), static_cast<unsigned>(height), 4);
    screenshot->data = static_cast<unsigned char*>(std::malloc(screenshot->numBytes));
    if (screenshot->data == nullptr && screenshot->numBytes > 0) {
        Log::error("Screenshot of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels could not be allocated.");
        screenshot->setSize(0, 0, 4);
        return screenshot;
    }
    orva::TightRows alignment(GL_PACK_ALIGNMENT);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, screenshot->data);
    return screenshot;
}
