/*
 * Tests for the nine-slice texture, Patch and TextureSampler. Each nine-slice case writes a guide
 * image as a PNG and loads it through Texture_NineSliced. The load reads slice positions from
 * marks in row and column 0 and cuts nine Patch textures from the kept pixels. The helpers work
 * out the expected rectangles (cuts) and their bytes (region), then compare them with what each
 * patch's GL texture reads back. Later tests drive a Patch alone against bad rectangles, failed
 * allocation and sources without pixels, and check TextureSampler's reference counting and its
 * load and unload.
 */
#include "FailingAllocations.h"
#include "GLContext.h"
#include "GuideImage.h"
#include "LogCapture.h"
#include "PixelTexture.h"
#include "ScratchDir.h"
#include "rendering/Texture.h"
#include "rendering/TextureSampler.h"
#include "rendering/Texture_NineSliced.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Half-open pixel rectangle: columns x1 up to but not including x2, rows y1 up to y2. The fields
// follow Patch's order, so a brace list reads the x range first, then the y range.
struct Rect {
    int x1;
    int x2;
    int y1;
    int y2;
};

// Equality and printing let EXPECT_EQ compare rectangles and show both sides when they differ.
bool operator==(const Rect& a, const Rect& b) {
    return a.x1 == b.x1 && a.x2 == b.x2 && a.y1 == b.y1 && a.y2 == b.y2;
}

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "x " << r.x1 << ".." << r.x2 << ", y " << r.y1 << ".." << r.y2;
}

Rect rectOf(const Patch& patch) {
    return {patch.x1, patch.x2, patch.y1, patch.y2};
}

// Copies the rectangle row by row, channels bytes per pixel, each pixel starting at (y * width +
// x) * channels. In a 10-wide RGBA image, pixel (4, 1) starts at byte 56. An empty rectangle gives
// an empty vector.
Bytes region(const GuideImage& image, const Rect& r) {
    Bytes out;
    for (int y = r.y1; y < r.y2; ++y) {
        for (int x = r.x1; x < r.x2; ++x) {
            const auto* pixel = image.pixels.data() + (y * image.width + x) * image.channels;
            out.insert(out.end(), pixel, pixel + image.channels);
        }
    }
    return out;
}

// The nine rectangles in reading order, from the slices and the image size.
std::array<Rect, 9> cuts(int left, int right, int top, int bottom, int width, int height) {
    // Cuts start at 1, so the guide row and column at 0 are left out, and end at the full width
    // and height. Left 4, right 6 and width 10 give columns 1..4, 4..6 and 6..10.
    const int xs[4] = {1, left, right, width};
    const int ys[4] = {1, top, bottom, height};
    std::array<Rect, 9> rects{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Index row * 3 + column is reading order, the same order as patchNames and the
            // patches array.
            rects[static_cast<std::size_t>(row * 3 + column)] = {xs[column], xs[column + 1], ys[row], ys[row + 1]};
        }
    }
    return rects;
}

const char* const patchNames[9] = {"top-left", "top",         "top-right", "left",        "centre",
                                   "right",    "bottom-left", "bottom",    "bottom-right"};

class NineSliceTest : public GLContextTest {
protected:
    ScratchDir scratch;

    // Every patch is loaded as a GL texture holding exactly the source pixels of its rectangle.
    static void expectPatchesCopy(const Texture_NineSliced& sliced, const GuideImage& image,
                                  const std::array<Rect, 9>& rects) {
        // SCOPED_TRACE puts the patch's name into any failure inside this loop.
        for (std::size_t i = 0; i < 9; ++i) {
            SCOPED_TRACE(patchNames[i]);
            const Patch& patch = *sliced.patches[i];
            EXPECT_EQ(rectOf(patch), rects[i]);
            EXPECT_TRUE(patch.loaded);
            EXPECT_TRUE(glIsTexture(patch.textureId));
            EXPECT_EQ(patch.width, static_cast<unsigned>(rects[i].x2 - rects[i].x1));
            EXPECT_EQ(patch.height, static_cast<unsigned>(rects[i].y2 - rects[i].y1));
            EXPECT_EQ(patch.channels, static_cast<unsigned>(image.channels));
            EXPECT_EQ(patch.numBytes, patch.width * patch.height * patch.channels);
            EXPECT_EQ(patch.data, nullptr) << "a patch does not keep its copy after uploading it";
            // The patch has dropped its copy by now, so its pixels are read back from GL and
            // compared with the source bytes.
            EXPECT_EQ(readTexture(patch), region(image, rects[i]));
        }
    }

    // The slices are as given, and every patch copies its rectangle of the image.
    static void expectSlices(const Texture_NineSliced& sliced, const GuideImage& image, int left, int right, int top,
                             int bottom) {
        EXPECT_EQ(sliced.sliceLeft, left);
        EXPECT_EQ(sliced.sliceRight, right);
        EXPECT_EQ(sliced.sliceTop, top);
        EXPECT_EQ(sliced.sliceBottom, bottom);
        expectPatchesCopy(sliced, image, cuts(left, right, top, bottom, image.width, image.height));
    }

    // Patches are only cut by load(), so the texture is loaded before it is returned.
    std::unique_ptr<Texture_NineSliced> loadSliced(const GuideImage& image, bool useMipmaps = false) {
        writePng("sliced.png", image);
        auto sliced = std::make_unique<Texture_NineSliced>("sliced.png", false, useMipmaps);
        sliced->load();
        return sliced;
    }
};

} // namespace

// Construction alone gives nine separate patches that point back at the sliced texture. Their
// rectangles are empty, they have no file and no ownership flags, and they take useMipmaps from
// the source. The slices default to 2.
TEST(NineSliceConstructionTest, MakesNineEmptyPatchesThatCopyFromIt) {
    Texture_NineSliced sliced("frame.png", true, true);

    EXPECT_EQ(sliced.src, "frame.png");
    EXPECT_TRUE(sliced.storeData);
    EXPECT_TRUE(sliced.autoRelease);
    EXPECT_TRUE(sliced.useMipmaps);
    EXPECT_EQ(sliced.data, nullptr) << "nothing is read before load";
    EXPECT_EQ(sliced.sliceLeft, 2);
    EXPECT_EQ(sliced.sliceRight, 2);
    EXPECT_EQ(sliced.sliceTop, 2);
    EXPECT_EQ(sliced.sliceBottom, 2);
    // The set drops duplicate pointers, so a size of 9 proves nine different Patch objects.
    std::set<const Patch*> distinct(sliced.patches.begin(), sliced.patches.end());
    EXPECT_EQ(distinct.size(), 9u);
    for (const Patch* patch : sliced.patches) {
        ASSERT_NE(patch, nullptr);
        EXPECT_EQ(patch->source, &sliced);
        EXPECT_EQ(patch->src, "");
        EXPECT_FALSE(patch->storeData);
        EXPECT_FALSE(patch->autoRelease);
        EXPECT_TRUE(patch->useMipmaps) << "copied from the source";
        EXPECT_EQ(rectOf(*patch), (Rect{0, 0, 0, 0}));
        EXPECT_EQ(patch->referenceCount, 0) << "the sliced texture owns its patches outright";
    }
    // The false case shows useMipmaps really is copied from the source and not fixed at true.
    EXPECT_FALSE(Texture_NineSliced("frame.png", false, false).patches[4]->useMipmaps);
}

TEST_F(NineSliceTest, TheTenByTenExampleCutsNinePatchesOfTheSourcePixels) {
    // Columns 4 and 5 are marked, so left is the first mark, 4, and right is one past the last, 6.
    // Rows 3 to 6 give top 3 and bottom 7. The centre is therefore 6 - 4 = 2 wide and 7 - 3 = 4
    // high.
    const GuideImage image = guideImage(10, 10, 4, {4, 5}, {3, 4, 5, 6});

    auto sliced = loadSliced(image);

    ASSERT_TRUE(sliced->loaded);
    EXPECT_EQ(sliced->sliceLeft, 4);
    EXPECT_EQ(sliced->sliceRight, 6);
    EXPECT_EQ(sliced->sliceTop, 3);
    EXPECT_EQ(sliced->sliceBottom, 7);
    EXPECT_EQ(sliced->patches[4]->width, 2u);
    EXPECT_EQ(sliced->patches[4]->height, 4u);
    ASSERT_NE(sliced->data, nullptr) << "the sliced texture keeps its pixels";
    // The kept pixels are the whole image, guide row and column included.
    EXPECT_EQ(Bytes(sliced->data, sliced->data + sliced->numBytes), image.pixels);
    // Written out by hand so that cuts() is checked here, not trusted.
    const std::array<Rect, 9> expected = {{
        {1, 4, 1, 3}, {4, 6, 1, 3}, {6, 10, 1, 3},  // top row
        {1, 4, 3, 7}, {4, 6, 3, 7}, {6, 10, 3, 7},  // middle row
        {1, 4, 7, 10}, {4, 6, 7, 10}, {6, 10, 7, 10} // bottom row
    }};
    expectPatchesCopy(*sliced, image, expected);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace {

// One guide layout and the slices it must give. A run of marks gives its first index and one past
// its last. Without a usable run, the defaults are 2 and the last index, which is 8 and 6 for 9 x
// 7.
struct LayoutCase {
    const char* what;
    int width;
    int height;
    std::set<int> markedColumns;
    std::set<int> markedRows;
    int left;
    int right;
    int top;
    int bottom;
};

// 9 x 7, so a width and a height mixed up show.
const std::vector<LayoutCase> layoutCases = {
    {"no marks", 9, 7, {}, {}, 2, 8, 2, 6},
    {"marks from column and row 2 start one later", 9, 7, {2, 3, 4}, {2, 3}, 3, 5, 3, 4},
    {"a lone mark at 2 reads as not found", 9, 7, {2}, {2}, 2, 8, 2, 6},
    {"marks to the last column and row", 9, 7, {5, 6, 7, 8}, {3, 4, 5, 6}, 5, 8, 3, 6},
    {"single marks", 9, 7, {5}, {4}, 5, 6, 4, 5},
    {"marks in the guide corner and the last pixel are not scanned", 9, 7, {1, 8}, {1, 6}, 2, 8, 2, 6},
    {"only the first run counts", 9, 7, {3, 6}, {3, 5}, 3, 4, 3, 4},
};

} // namespace

TEST_F(NineSliceTest, GuideLayoutsGiveTheirSlicesAndRectangles) {
    for (const LayoutCase& c : layoutCases) {
        SCOPED_TRACE(c.what);
        // All cases use 4 channels, so the mark is the alpha byte.
        const GuideImage image = guideImage(c.width, c.height, 4, c.markedColumns, c.markedRows);

        auto sliced = loadSliced(image);

        expectSlices(*sliced, image, c.left, c.right, c.top, c.bottom);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace {

struct SliceChannels {
    int channels;
    const char* what;
};

// The channel counts below RGBA, where the test expects the last byte of each pixel to carry the
// mark.
const std::vector<SliceChannels> sliceChannels = {{1, "grey"}, {2, "grey and alpha"}, {3, "RGB"}};

} // namespace

TEST_F(NineSliceTest, ImagesWithoutAnRgbaAlphaAreMarkedByTheirLastByte) {
    for (const SliceChannels& c : sliceChannels) {
        SCOPED_TRACE(c.what);
        // Odd widths: patch rows are not 4-byte aligned.
        const GuideImage image = guideImage(7, 6, c.channels, {3, 4}, {2, 3, 4});

        auto sliced = loadSliced(image);

        // Checked first, since a wrong channel count would make every byte comparison below
        // meaningless.
        ASSERT_EQ(sliced->channels, static_cast<unsigned>(c.channels));
        // Columns 3 and 4 give 3 and 5. Rows 2, 3 and 4 start one later, as the layout table
        // shows, giving 3 and 5.
        expectSlices(*sliced, image, 3, 5, 3, 5);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace {

struct TinyCase {
    int width;
    int height;
    bool useMipmaps;
    int left;
    int right;
    int top;
    int bottom;
};

// Below three pixels the default slices would lie past the image and cut
// rectangles that end before they start; they are kept to the image instead.
const std::vector<TinyCase> tinyCases = {
    {1, 1, false, 1, 1, 1, 1}, {2, 1, false, 2, 2, 1, 1}, {1, 2, true, 1, 1, 2, 2},
    {2, 2, true, 2, 2, 2, 2},  {3, 3, false, 2, 2, 2, 2}, {3, 3, true, 2, 2, 2, 2},
    {1, 5, false, 1, 1, 2, 4}, {4, 2, true, 2, 3, 2, 2},
};

} // namespace

// The table fits left = min(2, width) and right = max(left, width - 1), and the same for rows. For
// 4 x 2 that gives left 2, right 3, top 2 and bottom max(2, 1) = 2. Zero-sized patches must still
// load as real GL textures.
TEST_F(NineSliceTest, TinyImagesCutPatchesInsideTheImageAndLoadTheEmptyOnes) {
    for (const TinyCase& c : tinyCases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                     (c.useMipmaps ? " with mipmaps" : ""));
        const GuideImage image = guideImage(c.width, c.height, 4, {}, {});

        auto sliced = loadSliced(image, c.useMipmaps);

        expectSlices(*sliced, image, c.left, c.right, c.top, c.bottom);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Unload must delete every GL name, the sliced texture's own included, but keep the pixels. The
// reload must then give the same rectangles and bytes.
TEST_F(NineSliceTest, UnloadAndReloadGiveTheSameNinePatches) {
    const GuideImage image = guideImage(10, 10, 4, {4, 5}, {3, 4, 5, 6});
    auto sliced = loadSliced(image);
    std::vector<GLuint> names;
    std::vector<Bytes> contents;
    for (const Patch* patch : sliced->patches) {
        names.push_back(patch->textureId);
        contents.push_back(readTexture(*patch));
    }
    // The sliced texture's own name is added after the nine patch names so that unload is checked
    // to delete it as well.
    names.push_back(sliced->textureId);

    sliced->unload();

    EXPECT_FALSE(sliced->loaded);
    EXPECT_EQ(sliced->textureId, 0u);
    ASSERT_NE(sliced->data, nullptr) << "the pixels stay for the next slicing";
    for (const Patch* patch : sliced->patches) {
        EXPECT_FALSE(patch->loaded);
        EXPECT_EQ(patch->textureId, 0u);
    }
    for (GLuint name : names) {
        EXPECT_FALSE(glIsTexture(name));
    }

    sliced->load();

    EXPECT_TRUE(sliced->loaded);
    // The same cut as the 10 x 10 guide above: left 4, right 6, top 3, bottom 7.
    const std::array<Rect, 9> rects = cuts(4, 6, 3, 7, 10, 10);
    expectPatchesCopy(*sliced, image, rects);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(readTexture(*sliced->patches[i]), contents[i]) << patchNames[i];
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// After unload the file is deleted and the kept pixels are overwritten. A reload can then only
// succeed by slicing the kept buffer.
TEST_F(NineSliceTest, ReloadSlicesTheKeptPixelsAgainWithoutTheFile) {
    auto sliced = loadSliced(guideImage(10, 10, 4, {4, 5}, {3, 4, 5, 6}));
    sliced->unload();
    ASSERT_EQ(std::remove("sliced.png"), 0);
    const GuideImage moved = guideImage(10, 10, 4, {5, 6, 7}, {4});
    // The size check makes sure the copy below fits inside the kept buffer.
    ASSERT_EQ(sliced->numBytes, moved.pixels.size());
    std::copy(moved.pixels.begin(), moved.pixels.end(), sliced->data);

    sliced->load();

    ASSERT_TRUE(sliced->loaded);
    // Columns 5 to 7 give left 5 and right 8. The single row 4 gives top 4 and bottom 5.
    expectSlices(*sliced, moved, 5, 8, 4, 5);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(NineSliceTest, LoadingTwiceSlicesOnce) {
    auto sliced = loadSliced(guideImage(10, 10, 4, {4, 5}, {3, 4, 5, 6}));
    std::vector<GLuint> names;
    for (const Patch* patch : sliced->patches) {
        names.push_back(patch->textureId);
    }
    // Marks moved in the kept pixels would change the slices of a new cut.
    sliced->data[4 * 4 + 3] = 0;

    // The zeroed byte is at (0 * 10 + 4) * 4 + 3, the last byte of pixel 4 in row 0, which is a
    // marked column. A fresh cut would move left, so an unchanged sliceLeft and unchanged patch
    // names show that the second load does nothing.
    sliced->load();

    EXPECT_EQ(sliced->sliceLeft, 4);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(sliced->patches[i]->textureId, names[i]) << patchNames[i];
    }
}

TEST_F(NineSliceTest, DestructionLeavesNoGLTextures) {
    // A 6 x 6 RGB image with marks at 3 gives slices 3, 4, 3, 4. Every name is checked live first,
    // so the later false results come from destruction.
    auto sliced = loadSliced(guideImage(6, 6, 3, {3}, {3}));
    std::vector<GLuint> names = {sliced->textureId};
    for (const Patch* patch : sliced->patches) {
        names.push_back(patch->textureId);
    }
    for (GLuint name : names) {
        ASSERT_TRUE(glIsTexture(name));
    }

    sliced.reset();

    for (GLuint name : names) {
        EXPECT_FALSE(glIsTexture(name));
    }
}

TEST_F(NineSliceTest, AnUnreadableImageIsReportedAndLeavesEveryPatchUnloaded) {
    LogCapture log;
    // Throwing is turned off so that load returns and its single logged error can be counted.
    Log::throwOnError = false;
    Texture_NineSliced sliced("missing.png", false, false);

    sliced.load();

    EXPECT_EQ(log.texts(Log::Level::Error).size(), 1u);
    EXPECT_FALSE(sliced.loaded);
    for (const Patch* patch : sliced.patches) {
        EXPECT_FALSE(patch->loaded);
        EXPECT_EQ(patch->textureId, 0u);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace {

// Counts its decodes.
class CountingTexture : public Texture {
public:
    explicit CountingTexture(const std::string& src) : NodeResource(false), Texture(src, false, false, false) {}
    // Counts each decode and then does the normal decode.
    void loadImageData() override {
        ++decodes;
        Texture::loadImageData();
    }
    int decodes = 0;
};

} // namespace

// Whether or not the source is already loaded, the patch decodes the source once, copies its
// rectangle, then releases the source's pixels. The source's loaded state stays as it was.
TEST_F(NineSliceTest, PatchOfASourceThatDropsItsPixelsDecodesItOnceForTheCopy) {
    const GuideImage image = guideImage(5, 4, 3, {}, {});
    writePng("plain.png", image);
    for (bool sourceLoaded : {false, true}) {
        SCOPED_TRACE(sourceLoaded ? "loaded source" : "unloaded source");
        CountingTexture source("plain.png");
        if (sourceLoaded) {
            source.load();
        }
        // Decodes done by the source's own load are cleared, so only the patch's decode is
        // counted.
        source.decodes = 0;
        Patch patch(&source);
        // A 3 x 2 window of the 5 x 4 RGB image, 18 bytes.
        const Rect rect{1, 4, 2, 4};
        patch.x1 = rect.x1;
        patch.x2 = rect.x2;
        patch.y1 = rect.y1;
        patch.y2 = rect.y2;

        patch.load();

        ASSERT_TRUE(patch.loaded);
        EXPECT_EQ(patch.channels, 3u);
        EXPECT_EQ(readTexture(patch), region(image, rect));
        EXPECT_EQ(source.decodes, 1);
        EXPECT_EQ(source.data, nullptr) << "the source's pixels are released after the copy";
        EXPECT_EQ(source.loaded, sourceLoaded);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace {

struct BadRectCase {
    const char* what;
    Rect rect;
};

// Each rectangle breaks the 5 x 4 source: x2 past 5, y2 past 4, an end before its start, or a
// negative start.
const std::vector<BadRectCase> badRectCases = {
    {"past the right edge", {2, 6, 0, 2}}, {"past the bottom edge", {0, 2, 3, 5}}, {"reversed columns", {3, 2, 0, 2}},
    {"reversed rows", {0, 2, 2, 1}},       {"negative start", {-1, 2, 0, 2}},
};

} // namespace

TEST_F(NineSliceTest, PatchOutsideItsSourceOrWithoutSourcePixelsGetsNoTexture) {
    // 80 bytes is 5 x 4 x 4, with every byte set to 7.
    std::unique_ptr<ProgrammaticTexture> source(pixelTexture(5, 4, 4, Bytes(80, 7)));
    for (const BadRectCase& c : badRectCases) {
        SCOPED_TRACE(c.what);
        Patch patch(source.get());
        patch.x1 = c.rect.x1;
        patch.x2 = c.rect.x2;
        patch.y1 = c.rect.y1;
        patch.y2 = c.rect.y2;

        patch.load();

        EXPECT_FALSE(patch.loaded);
        EXPECT_EQ(patch.textureId, 0u);
        EXPECT_EQ(patch.data, nullptr);
    }
    // A source kept without pixels: a file texture that has not been loaded.
    Texture unread("unread.png", true, false, false);
    // The rectangle is 0..2 by 0..2, inside any plausible size, so only the missing pixels can
    // stop the load.
    Patch patch(&unread);
    patch.x2 = 2;
    patch.y2 = 2;
    patch.load();
    EXPECT_FALSE(patch.loaded);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(NineSliceTest, APatchWithoutMemoryIsReportedAndGetsNoTexture) {
    std::unique_ptr<ProgrammaticTexture> source(pixelTexture(5, 4, 4, Bytes(80, 7)));
    Patch patch(source.get());
    patch.x1 = 1;
    patch.x2 = 4;
    patch.y1 = 1;
    patch.y2 = 3;
    LogCapture log;
    {
        // Allocations are refused only within this scope. Exactly one is refused: the patch's 3 x
        // 2 copy.
        FailingAllocations failing;
        patch.load();
        EXPECT_EQ(failing.refused(), 1);
    }
    EXPECT_EQ(log.texts(Log::Level::Error),
              std::vector<std::string>{"A patch of 3 x 2 pixels could not be allocated."});
    EXPECT_FALSE(patch.loaded);
    EXPECT_EQ(patch.data, nullptr);
    // After the failure the byte count is cleared along with the data, so nothing claims a buffer
    // that does not exist.
    EXPECT_EQ(patch.numBytes, 0u);

    // Once allocation works again, the same patch loads: 3 x 2 x 4 = 24 bytes, each 7.
    patch.load();
    EXPECT_TRUE(patch.loaded);
    EXPECT_EQ(readTexture(patch), Bytes(24, 7));
}

namespace {

// Reports its own deletion, so a test can see who ends a texture's life.
class WatchedTexture : public Texture {
public:
    // The NodeResource base gets the same autoRelease flag as the Texture base.
    WatchedTexture(bool autoRelease, bool* deleted)
        : NodeResource(autoRelease), Texture("watched.png", true, autoRelease, false), deleted(deleted) {}
    // Sets the caller's flag, so the test can tell whether a release call deleted the texture.
    ~WatchedTexture() override { *deleted = true; }

private:
    bool* deleted;
};

} // namespace

TEST(TextureSamplerTest, HoldsItsRectangleAndOneReferenceOnItsTexture) {
    for (bool textureAutoRelease : {true, false}) {
        SCOPED_TRACE(textureAutoRelease ? "auto-release texture" : "texture kept by its creator");
        bool deleted = false;
        // Allocated with new so that decrementAndDelete can delete it.
        auto* texture = new WatchedTexture(textureAutoRelease, &deleted);
        auto* sampler = new TextureSampler(texture, 16.f, 32.f, 8.f, 24.f);

        EXPECT_EQ(sampler->texture, texture);
        EXPECT_EQ(sampler->u, 16.f);
        EXPECT_EQ(sampler->v, 32.f);
        EXPECT_EQ(sampler->width, 8.f);
        EXPECT_EQ(sampler->height, 24.f);
        EXPECT_TRUE(sampler->autoRelease) << "a sampler is always auto-released";
        EXPECT_EQ(sampler->textureAutoRelease, textureAutoRelease);
        // The sampler takes one reference on construction.
        EXPECT_EQ(texture->referenceCount, 1);
        EXPECT_FALSE(sampler->loaded);

        // Raising the sampler's count to 1 and dropping it deletes the sampler, which drops the
        // texture's reference. That was the texture's last.
        sampler->incrementReferenceCount();
        sampler->decrementAndDelete();

        EXPECT_EQ(deleted, textureAutoRelease) << "the sampler's release is the texture's last";
        // A texture that does not auto-release is left at count 0 for its creator to delete.
        if (!deleted) {
            EXPECT_EQ(texture->referenceCount, 0);
            delete texture;
        }
    }
}

TEST(TextureSamplerTest, KeepsItsTextureAliveUntilTheSamplerGoes) {
    bool deleted = false;
    auto* texture = new WatchedTexture(true, &deleted);
    // Raises the count to 1. The sampler then makes it 2.
    texture->incrementReferenceCount(); // another holder, such as a mesh
    auto* sampler = new TextureSampler(texture, 0.f, 0.f, 4.f, 4.f);
    sampler->incrementReferenceCount();

    // Only the outside holder lets go here, leaving the sampler's reference at 1.
    texture->decrementAndDelete();

    EXPECT_FALSE(deleted);
    EXPECT_EQ(texture->referenceCount, 1);

    // Deleting the sampler drops the last reference, and the auto-release texture is deleted with
    // it.
    sampler->decrementAndDelete();

    EXPECT_TRUE(deleted);
}

namespace {

class TextureSamplerGLTest : public GLContextTest {};

} // namespace

TEST_F(TextureSamplerGLTest, LoadAndUnloadPassThroughToItsTexture) {
    ProgrammaticTexture* texture = pixelTexture(2, 2, 4, Bytes(16, 200));
    TextureSampler sampler(texture, 0.f, 0.f, 2.f, 2.f);

    // Loading the sampler must load the texture underneath and create its GL name.
    sampler.load();

    EXPECT_TRUE(sampler.loaded);
    EXPECT_TRUE(texture->loaded);
    EXPECT_TRUE(glIsTexture(texture->textureId));

    // Unloading the sampler unloads the texture too and clears its name to 0.
    sampler.unload();

    EXPECT_FALSE(sampler.loaded);
    EXPECT_FALSE(texture->loaded);
    EXPECT_EQ(texture->textureId, 0u);
}
