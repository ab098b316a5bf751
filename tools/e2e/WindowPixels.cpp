/*
 * Reads a box of a window as a ZPixmap image and repacks every pixel into three bytes using the
 * image's red, green and blue masks.
 */
#include "WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>

std::vector<unsigned char> windowPixels(Display* display, unsigned long window, int x, int y, int width,
                                        int height) {
    // A zero or negative size returns empty without asking the server.
    if (width <= 0 || height <= 0) {
        return {};
    }
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    unsigned char* out = rgb.data();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            // Shifting by the mask's trailing zero count brings each channel down to bit 0; a mask
            // of 0xff0000 shifts by 16.
            for (const unsigned long mask : masks) {
                *out++ = static_cast<unsigned char>((pixel & mask) >> __builtin_ctzl(mask));
            }
        }
    }
    XDestroyImage(image);
    return rgb;
}
