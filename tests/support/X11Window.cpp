/*
 * Reaches under GLFW to the X server for window tests. GLFW's native accessors give the Display
 * and Window, and Xlib calls read the server's title, size and size hints, resize the window, and
 * inject key, button and pointer events. Calls that change something flush or sync so the server
 * has the request before they return. waitForWindowSize then pumps GLFW events until GLFW and the
 * server agree.
 */
#include "X11Window.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// From GLFW's native access (its header also wants the XRandR headers).
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace {

// An input event of that type for the window, as the server fills one in now.
template <typename Event>
Event eventFor(GLFWwindow* window, int type) {
    Event event{};
    event.type = type;
    event.display = glfwGetX11Display();
    event.window = glfwGetX11Window(window);
    event.root = DefaultRootWindow(event.display);
    event.time = CurrentTime;
    event.same_screen = True;
    return event;
}

template <typename Event>
void send(Event& event, long mask) {
    XSendEvent(event.display, event.window, True, mask, reinterpret_cast<XEvent*>(&event));
}

} // namespace

WindowSizeHint windowMinimumSize(GLFWwindow* window) {
    WindowSizeHint size;
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    // XGetWMNormalHints returns 0 when it cannot read the hints, and PMinSize shows whether a
    // minimum was set; otherwise the 0 x 0 default is returned.
    if (hints != nullptr && XGetWMNormalHints(glfwGetX11Display(), glfwGetX11Window(window), hints, &supplied) != 0 &&
        (hints->flags & PMinSize) != 0) {
        size.width = hints->min_width;
        size.height = hints->min_height;
    }
    // XFree is reached on every path, including when the hints were not read.
    XFree(hints);
    return size;
}

void resizeWindow(GLFWwindow* window, int width, int height) {
    XResizeWindow(glfwGetX11Display(), glfwGetX11Window(window), static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    // XSync blocks until the server has processed the resize, where XFlush would only send it.
    XSync(glfwGetX11Display(), False);
}

std::pair<int, int> windowSizeOnServer(GLFWwindow* window) {
    XWindowAttributes attributes{};
    // If the attributes cannot be read, the size reads as 0 x 0.
    if (XGetWindowAttributes(glfwGetX11Display(), glfwGetX11Window(window), &attributes) == 0) {
        return {0, 0};
    }
    return {attributes.width, attributes.height};
}

std::pair<int, int> windowSizeInGlfw(GLFWwindow* window) {
    std::pair<int, int> size;
    glfwGetWindowSize(window, &size.first, &size.second);
    return size;
}

void waitForWindowSize(GLFWwindow* window, const std::pair<int, int>& size) {
    // At most 100 waits of 50 ms, about 5 seconds; the loop ends early once both sides report the
    // size. Nothing reports a timeout, so callers check the size themselves.
    for (int i = 0; i < 100 && (windowSizeInGlfw(window) != size || windowSizeOnServer(window) != size); ++i) {
        glfwWaitEventsTimeout(0.05);
    }
}

std::string windowTitle(GLFWwindow* window) {
    char* name = nullptr;
    std::string title;
    // XFetchName fails or gives null when the window has no name; the title is then empty.
    if (XFetchName(glfwGetX11Display(), glfwGetX11Window(window), &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

void sendKey(GLFWwindow* window, unsigned long keySymbol, int type) {
    auto event = eventFor<XKeyEvent>(window, type);
    event.subwindow = None;
    // The key symbol is mapped to this server's keycode; the state field stays 0, so no modifier
    // is held.
    event.keycode = XKeysymToKeycode(event.display, keySymbol);
    send(event, type == KeyPress ? KeyPressMask : KeyReleaseMask);
    XFlush(event.display);
}

void sendClick(GLFWwindow* window, int x, int y) {
    // Press and release share the position and CurrentTime, so the click has no duration.
    for (int type : {ButtonPress, ButtonRelease}) {
        auto event = eventFor<XButtonEvent>(window, type);
        event.x = x;
        event.y = y;
        event.button = Button1;
        send(event, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
    }
    XFlush(glfwGetX11Display());
}

void movePointerTo(GLFWwindow* window, int x, int y) {
    // With the window as destination, x and y are relative to its origin; source None puts no
    // condition on where the pointer starts.
    XWarpPointer(glfwGetX11Display(), None, glfwGetX11Window(window), 0, 0, 0, 0, x, y);
    XFlush(glfwGetX11Display());
}

void movePointerBy(int dx, int dy) {
    // With no destination window, dx and dy move the pointer relative to where it stands.
    XWarpPointer(glfwGetX11Display(), None, None, 0, 0, 0, 0, dx, dy);
    XFlush(glfwGetX11Display());
}
