#pragma once

#include <vector>

// Xlib's Display, named without its header (see CloseRequest.h).
struct _XDisplay;

// The pixels of a box of the window (x, y from its top left corner), as the X
// server shows them: rows of RGB bytes, top row first. Empty when the window
// or the box cannot be read.
std::vector<unsigned char> windowPixels(_XDisplay* display, unsigned long window, int x, int y, int width,
                                        int height);
