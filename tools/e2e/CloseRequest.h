#pragma once

#include <X11/Xlib.h>

// Asks a window to close as a window manager's close button does
// (WM_DELETE_WINDOW): the program ends its own way, so its exit checks (the
// leak check) run. False when the server took no message for that window.
bool sendCloseRequest(Display* display, Window window);
