/*
 * Builds a WM_PROTOCOLS client message naming WM_DELETE_WINDOW, sends it straight to the window
 * and flushes so it leaves before the caller closes the display.
 */
#include "CloseRequest.h"

#include <X11/Xlib.h>

#include <type_traits>

// Keeps the header's plain unsigned long parameter interchangeable with Xlib's Window.
static_assert(std::is_same_v<Window, unsigned long>, "the header names Window by its type");

bool sendCloseRequest(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return sent != 0;
}
