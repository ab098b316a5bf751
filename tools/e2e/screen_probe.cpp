// Looks at a window on the X server for the end-to-end script: grabs it into a
// PNG file, measures how far two pictures differ over a box, and asks the
// window to close as a window manager's close button does.
//
//   screen_probe grab WINDOW_ID OUT.png
//   screen_probe diff A.png B.png [--stretch] [--at X Y] [--box X Y W H]
//   screen_probe close WINDOW_ID
//
// diff prints the mean absolute difference of the colour channels (0 to 255)
// over the box of A (all of A by default; y from the top), comparing each
// pixel with B's pixel at the same place, at B's place shifted by --at, or,
// with --stretch, at the same fraction of B's size.
#include "CloseRequest.h"
#include "WindowPixels.h"

#include <X11/Xlib.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

int grab(const char* windowText, const char* out) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const Window window = std::strtoul(windowText, nullptr, 0);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        std::fprintf(stderr, "no window %s\n", windowText);
        XCloseDisplay(display);
        return 2;
    }
    const std::vector<unsigned char> rgb = windowPixels(display, window, 0, 0, attributes.width, attributes.height);
    XCloseDisplay(display);
    if (rgb.empty()) {
        std::fprintf(stderr, "window %s could not be read\n", windowText);
        return 2;
    }
    const int written = stbi_write_png(out, attributes.width, attributes.height, 3, rgb.data(), attributes.width * 3);
    return written != 0 ? 0 : 2;
}

int closeWindow(const char* windowText) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const Window window = std::strtoul(windowText, nullptr, 0);
    const bool sent = sendCloseRequest(display, window);
    XCloseDisplay(display);
    if (!sent) {
        std::fprintf(stderr, "no window %s\n", windowText);
        return 2;
    }
    return 0;
}

bool load(const char* file, Picture* picture) {
    int channels = 0;
    unsigned char* data = stbi_load(file, &picture->width, &picture->height, &channels, 3);
    if (data == nullptr) {
        std::fprintf(stderr, "cannot read %s\n", file);
        return false;
    }
    picture->rgb.assign(data, data + static_cast<std::size_t>(picture->width) * picture->height * 3);
    stbi_image_free(data);
    return true;
}

int diff(int argc, char** argv) {
    Picture a;
    Picture b;
    if (!load(argv[2], &a) || !load(argv[3], &b)) {
        return 2;
    }
    bool stretch = false;
    int atX = 0;
    int atY = 0;
    int boxX = 0;
    int boxY = 0;
    int boxW = a.width;
    int boxH = a.height;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--stretch") {
            stretch = true;
        } else if (option == "--at" && i + 2 < argc) {
            atX = std::atoi(argv[++i]);
            atY = std::atoi(argv[++i]);
        } else if (option == "--box" && i + 4 < argc) {
            boxX = std::atoi(argv[++i]);
            boxY = std::atoi(argv[++i]);
            boxW = std::atoi(argv[++i]);
            boxH = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    double total = 0.0;
    long count = 0;
    for (int y = boxY; y < boxY + boxH; ++y) {
        for (int x = boxX; x < boxX + boxW; ++x) {
            if (x < 0 || y < 0 || x >= a.width || y >= a.height) {
                continue;
            }
            int bx = x - atX;
            int by = y - atY;
            if (stretch) {
                bx = static_cast<int>((x + 0.5) * b.width / a.width);
                by = static_cast<int>((y + 0.5) * b.height / a.height);
            }
            if (bx < 0 || by < 0 || bx >= b.width || by >= b.height) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                total += std::abs(static_cast<int>(a.at(x, y)[c]) - static_cast<int>(b.at(bx, by)[c]));
            }
            ++count;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "the box holds no pixel of both pictures\n");
        return 2;
    }
    std::printf("%.2f\n", total / (count * 3.0));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "grab") == 0) {
        return grab(argv[2], argv[3]);
    }
    if (argc >= 4 && std::strcmp(argv[1], "diff") == 0) {
        return diff(argc, argv);
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        return closeWindow(argv[2]);
    }
    std::fprintf(stderr, "usage: screen_probe grab WINDOW OUT.png | diff A.png B.png [--stretch] [--at X Y] "
                         "[--box X Y W H] | close WINDOW\n");
    return 2;
}
