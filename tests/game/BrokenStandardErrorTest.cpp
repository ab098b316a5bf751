// The real program started as a player may start it with standard error
// unusable: closed (tower 2>&-), where the X connection would take its number
// and get the messages, or a pipe whose reader has gone (tower 2>&1 | head -n
// 1), where the next message would end the game. Without a sound device, whose
// warning is a message, and with every message on.

#include "CloseRequest.h"
#include "PrivateXServer.h"
#include "ScratchDir.h"
#include "WindowPixels.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stb/stb_image.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

enum class StandardError { Closed, ReaderGone };

// The program started in the working folder with standard error as given.
pid_t startGame(StandardError standardError) {
    int pipeEnds[2] = {-1, -1};
    if (standardError == StandardError::ReaderGone && ::pipe(pipeEnds) != 0) {
        return -1;
    }
    const pid_t game = ::fork();
    if (game == 0) {
        if (standardError == StandardError::Closed) {
            ::close(STDERR_FILENO);
        } else {
            ::dup2(pipeEnds[1], STDERR_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        }
        ::execl(TOWER_PROGRAM, "tower", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The reader goes before the game writes a line.
    if (pipeEnds[0] >= 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
    }
    return game;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// The mapped top-level window of the process; 0 while there is none (no
// window manager reparents it on the private server).
Window windowOf(Display* display, pid_t process) {
    const Atom processId = XInternAtom(display, "_NET_WM_PID", True);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (processId == None || XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XWindowAttributes attributes{};
        if (XGetWindowProperty(display, children[i], processId, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data != nullptr && items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(process) &&
            XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable) {
            found = children[i];
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    XFree(children);
    return found;
}

// The first tutorial page, stretched over the whole window as the first frame shows it.
struct Page {
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

    Page() {
        int channels = 0;
        pixels.reset(stbi_load(TOWER_SOURCE_DIR "/assets/textures/tutorial-1.png", &width, &height, &channels, 3));
    }
};

// Mean colour distance between a 9 x 9 block of the window and the page at
// the same fraction of its size; -1 when the window cannot be read.
double difference(Display* display, Window window, const Page& page, double fx, double fy) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return -1.0;
    }
    const int x = static_cast<int>(fx * attributes.width) - 4;
    const int y = static_cast<int>(fy * attributes.height) - 4;
    const std::vector<unsigned char> block = windowPixels(display, window, x, y, 9, 9);
    if (block.empty()) {
        return -1.0;
    }
    double total = 0.0;
    const unsigned char* pixel = block.data();
    for (int dy = 0; dy < 9; ++dy) {
        for (int dx = 0; dx < 9; ++dx) {
            const int px = (x + dx) * page.width / attributes.width;
            const int py = (y + dy) * page.height / attributes.height;
            const unsigned char* expected = page.pixels.get() + (static_cast<std::size_t>(py) * page.width + px) * 3;
            for (int c = 0; c < 3; ++c) {
                total += std::abs(*pixel++ - expected[c]);
            }
        }
    }
    return total / (9 * 9 * 3);
}

// The first tutorial page: the tower's sandy top and the night sky.
bool showsTheFirstPage(Display* display, Window window, const Page& page) {
    for (const auto& at : {std::array<double, 2>{0.8, 0.58}, std::array<double, 2>{0.45, 0.05}}) {
        const double d = difference(display, window, page, at[0], at[1]);
        if (d < 0.0 || d > 12.0) {
            return false;
        }
    }
    return true;
}

} // namespace

// Both start at once, each as its own process on one private screen: each
// reaches its first frame, the first tutorial page, and ends with status 0
// when its window is closed.
TEST(BrokenStandardErrorTest, TheGameReachesItsFirstFrameAndEndsWhenItsWindowCloses) {
    const std::string program = TOWER_PROGRAM;
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    const PrivateXServer server;
    ASSERT_TRUE(server.started());
    ScratchDir folder;
    std::filesystem::create_directory_symlink(TOWER_SOURCE_DIR "/assets", "assets");
    setenv("ORVA_LOG", "info", 1);
    setenv("ALSOFT_DRIVERS", "none-such", 1); // no driver, so no device

    const struct {
        const char* what;
        StandardError standardError;
    } cases[] = {
        {"standard error closed", StandardError::Closed},
        {"standard error a pipe whose reader has gone", StandardError::ReaderGone},
    };
    pid_t games[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        games[i] = startGame(cases[i].standardError);
        ASSERT_GT(games[i], 0) << cases[i].what;
    }

    XSetErrorHandler(ignoreErrors); // a window may go while it is looked at
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Page page;
    ASSERT_NE(page.pixels, nullptr);
    Window windows[2] = {0, 0};
    int ended[2] = {-1, -1};
    const auto start = std::chrono::steady_clock::now();
    const auto waited = [&start] { return std::chrono::steady_clock::now() - start; };
    // Bounded, so a game that hangs fails the test rather than holding it.
    while ((windows[0] == 0 || windows[1] == 0) && waited() < std::chrono::seconds(80)) {
        for (int i = 0; i < 2; ++i) {
            int status = 0;
            if (windows[i] != 0 || ended[i] >= 0) {
                continue;
            }
            if (::waitpid(games[i], &status, WNOHANG) == games[i]) {
                ended[i] = status;
                ADD_FAILURE() << cases[i].what << ": the game ended before its first frame, "
                              << (WIFSIGNALED(status) ? "by signal " + std::to_string(WTERMSIG(status))
                                                      : "with status " + std::to_string(WEXITSTATUS(status)));
                continue;
            }
            const Window window = windowOf(display, games[i]);
            if (window != 0 && showsTheFirstPage(display, window, page)) {
                windows[i] = window;
                sendCloseRequest(display, window);
            }
        }
        if (ended[0] >= 0 && ended[1] >= 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    XCloseDisplay(display);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].what);
        if (windows[i] == 0) {
            ADD_FAILURE() << "no first frame";
            if (ended[i] < 0) {
                ::kill(games[i], SIGKILL);
                ::waitpid(games[i], nullptr, 0);
            }
            continue;
        }
        int status = -1;
        for (const auto limit = waited() + std::chrono::seconds(20); status < 0 && waited() < limit;) {
            if (::waitpid(games[i], &status, WNOHANG) != games[i]) {
                status = -1;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        if (status < 0) {
            ADD_FAILURE() << "the game did not end when its window closed";
            ::kill(games[i], SIGKILL);
            ::waitpid(games[i], nullptr, 0);
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                    : "status " + std::to_string(WEXITSTATUS(status)));
    }
}
