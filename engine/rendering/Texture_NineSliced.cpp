#include "rendering/Texture_NineSliced.h"

#include "core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct MarkedRange {
    int first;
    int end;
};

// Scans positions 2 to length - 2 of one guide line. 2 doubles as "not found",
// so a run starting exactly at 2 is taken to start one later when it goes on.
template <typename Marked>
MarkedRange findMarkedRange(int length, Marked marked) {
    MarkedRange range{2, 2};
    for (; range.end < length - 1; ++range.end) {
        if (range.first == 2) {
            if (marked(range.end)) {
                range.first = range.end;
            }
        } else if (!marked(range.end)) {
            break;
        }
    }
    // Lines shorter than two pixels would leave the defaults past the image's edge.
    range.first = std::min(range.first, length);
    range.end = std::min(range.end, length);
    return range;
}

} // namespace

Patch::Patch(Texture* source) : NodeResource(false), Texture("", false, false, source->useMipmaps), source(source) {}

void Patch::loadImageData() {
    // A source that drops its pixels after uploading is decoded once for the whole copy.
    const bool decodeSource = !source->storeData;
    if (decodeSource) {
        source->loadImageData();
    }
    copyFromSource();
    if (decodeSource) {
        source->unloadImageData();
    }
}

void Patch::copyFromSource() {
    unloadImageData();
    const int sourceWidth = static_cast<int>(source->width);
    const int sourceHeight = static_cast<int>(source->height);
    const bool inside = 0 <= x1 && x1 <= x2 && x2 <= sourceWidth && 0 <= y1 && y1 <= y2 && y2 <= sourceHeight;
    if (source->data == nullptr || !inside) {
        // Nothing to copy: like an unreadable file, the patch gets no pixels and no GL texture.
        setSize(0, 0, 0);
        return;
    }
    setSize(static_cast<unsigned>(x2 - x1), static_cast<unsigned>(y2 - y1), source->channels);
    // At least one byte, so an empty patch still has a buffer and loads as an empty texture.
    data = static_cast<unsigned char*>(std::malloc(std::max(numBytes, 1u)));
    if (data == nullptr) {
        Log::error("A patch of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels could not be allocated.");
        setSize(0, 0, 0);
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    for (int y = y1; y < y2; ++y) {
        const std::size_t from = (static_cast<std::size_t>(y) * sourceWidth + x1) * channels;
        std::memcpy(data + static_cast<std::size_t>(y - y1) * rowBytes, source->data + from, rowBytes);
    }
}

Texture_NineSliced::Texture_NineSliced(const std::string& src, bool autoRelease, bool useMipmaps)
    : NodeResource(autoRelease), Texture(src, true, autoRelease, useMipmaps) {
    for (Patch*& patch : patches) {
        patch = new Patch(this);
    }
}

Texture_NineSliced::~Texture_NineSliced() {
    for (Patch* patch : patches) {
        delete patch;
    }
}

void Texture_NineSliced::load() {
    // An unreadable image has been reported and left unloaded: nothing to slice.
    if (loaded || !loadOwn()) {
        return;
    }
    NodeLoadable::load();
    findSlices();
    cutPatches();
    for (Patch* patch : patches) {
        patch->load();
    }
    settleBudget();
}

std::uint64_t Texture_NineSliced::bytesToHold(const orva::ImageSize& size) const {
    // At each level the three columns' widths add up to no more than the
    // picture's and three pixels, and so do the rows' heights; each of the
    // nine rectangles is padded by at most 63 bytes a row and three rows.
    const std::uint64_t bytesPerPixel = size.channels == 3 ? 4 : size.channels;
    std::uint64_t patches = 0;
    for (std::uint64_t w = size.width, h = size.height;; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) {
        patches += ((w + 3) * bytesPerPixel + 3 * 63) * (h + 3 + 3 * 3);
        if (!useMipmaps || (w <= 1 && h <= 1)) {
            break;
        }
    }
    return Texture::bytesToHold(size) + patches + (glTextureCount() - 1) * glObjectBytes;
}

std::uint64_t Texture_NineSliced::heldBytes() const {
    std::uint64_t held = Texture::heldBytes();
    for (const Patch* patch : patches) {
        held += patch->heldBytes();
    }
    return held;
}

void Texture_NineSliced::unload() {
    if (loaded) {
        for (Patch* patch : patches) {
            patch->unload();
        }
    }
    Texture::unload();
}

void Texture_NineSliced::findSlices() {
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    auto marked = [this, w](int x, int y) {
        return data[(static_cast<std::size_t>(y) * w + x) * channels + channels - 1] == 255;
    };
    const MarkedRange columns = findMarkedRange(w, [&](int x) { return marked(x, 0); });
    const MarkedRange rows = findMarkedRange(h, [&](int y) { return marked(0, y); });
    sliceLeft = columns.first;
    sliceRight = columns.end;
    sliceTop = rows.first;
    sliceBottom = rows.end;
}

void Texture_NineSliced::cutPatches() {
    // Row 0 and column 0 are guides; the last row and column are content.
    const int xs[4] = {1, sliceLeft, sliceRight, static_cast<int>(width)};
    const int ys[4] = {1, sliceTop, sliceBottom, static_cast<int>(height)};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Patch* patch = patches[static_cast<std::size_t>(row * 3 + column)];
            patch->x1 = xs[column];
            patch->x2 = xs[column + 1];
            patch->y1 = ys[row];
            patch->y2 = ys[row + 1];
        }
    }
}
