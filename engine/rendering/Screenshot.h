#pragma once

#include <string>

class ProgrammaticTexture;

// Screenshots of the running game: a request names the file, and the frame
// drawn next is written to it before the buffers are swapped.
class Screenshot {
public:
    // Where shots are written: "data/screenshots", made at start-up.
    static const char* const folder;

    // Asks for a screenshot of the next frame drawn, to
    // "data/screenshots/<date>_<milliseconds>.png"; skipped when a file of that
    // name already exists.
    static void request(int width, int height);
    // Writes the waiting screenshot from the frame just drawn, before the swap
    // leaves the back buffer undefined.
    static void writePending();
    // The current read frame buffer as an unloaded 4-channel texture, bottom row
    // first; 0 x 0 without pixels, with an error, when there is no memory for them.
    static ProgrammaticTexture* capture(int width, int height);

private:
    struct Request {
        std::string name;
        int width = 0;
        int height = 0;
    };
    // At most one request waits for the next frame; a later one replaces it.
    static Request pending;
};
