#pragma once

#include "rendering/Texture.h"

#include <array>

// One piece of a nine-sliced texture: a copy of the rectangle of its source
// made at each load, columns x1 to x2 - 1 and rows y1 to y2 - 1.
class Patch : public Texture {
public:
    // The sliced texture, which owns this patch; not counted.
    Texture* source;
    int x1 = 0;
    int x2 = 0;
    int y1 = 0;
    int y2 = 0;

    explicit Patch(Texture* source);

    void loadImageData() override;

private:
    void copyFromSource();
};

// An image whose first row and first column carry guide marks (last byte 255).
// Loading cuts it into nine patches so a frame can stretch its edges and centre.
class Texture_NineSliced : public Texture {
public:
    // Column range of the marks in row 0, row range of the marks in column 0;
    // each pair is first and one past the last.
    int sliceLeft = 2;
    int sliceRight = 2;
    int sliceTop = 2;
    int sliceBottom = 2;
    // Reading order: top-left, top, top-right, left, centre, right,
    // bottom-left, bottom, bottom-right. Owned.
    std::array<Patch*, 9> patches;

    Texture_NineSliced(const std::string& src, bool autoRelease, bool useMipmaps);
    ~Texture_NineSliced() override;

    void load() override;
    void unload() override;

    // Its own pixels and GL copy and, until the slices are known, the most the
    // patches' GL copies may take: they cover the picture but its guides, in
    // three columns and three rows, each padded as the driver pads it.
    std::uint64_t bytesToHold(const orva::ImageSize& size) const override;
    unsigned glTextureCount() const override { return 1 + 9; }
    // With the patches' GL copies; their pixels go once uploaded.
    std::uint64_t heldBytes() const override;

private:
    void findSlices();
    void cutPatches();
};
