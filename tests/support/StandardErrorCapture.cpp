/*
 * Points descriptor 2 at a tmpfile with dup2, and restores the saved descriptor on destruction.
 * text() reads the whole temporary file from its start each time.
 */
#include "StandardErrorCapture.h"

#include <unistd.h>

StandardErrorCapture::StandardErrorCapture() : savedDescriptor(dup(STDERR_FILENO)), file(std::tmpfile()) {
    // stdio's stderr buffer is flushed first, so earlier output reaches the real stream and not
    // the capture.
    std::fflush(stderr);
    dup2(fileno(file), STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture() {
    std::fflush(stderr);
    dup2(savedDescriptor, STDERR_FILENO);
    close(savedDescriptor);
    std::fclose(file);
}

std::string StandardErrorCapture::text() const {
    std::fflush(stderr);
    std::string result;
    // Rewinding makes text() return everything since construction, not just what came after the
    // last call.
    std::rewind(file);
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        result.append(buffer, read);
    }
    return result;
}
