#pragma once

// Xlib's Display and Window, named without its header: Xlib defines macros
// (None, Bool, Status) that break whatever C++ header follows it.
struct _XDisplay;

// Asks a window to close as a window manager's close button does
// (WM_DELETE_WINDOW): the program ends its own way, so its exit checks (the
// leak check) run. False when the server took no message for that window.
bool sendCloseRequest(_XDisplay* display, unsigned long window);
