// What a texture weighed by its picture's header takes of the game's memory
// budget: what it will hold before it loads, then what it holds, which is what
// the C allocator holds for it (its pixels, and the driver's copy in Mesa's
// software renderer); a picture that changed since it was weighed; and a
// texture loaded again, which takes its share again first.
#include "GLContext.h"
#include "GuideImage.h"
#include "HeapInUse.h"
#include "LogCapture.h"
#include "ScratchDir.h"
#include "SmallBudget.h"

#include "core/Budget.h"
#include "rendering/ImageDecoder.h"
#include "rendering/Texture.h"
#include "rendering/Texture_NineSliced.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A picture of that size whose row 0 and column 0 mark columns and rows 4 to 5
// (the guides of a nine-sliced texture; any other picture reads them as pixels).
void writeBudgetPicture(const std::string& path, int width, int height, int channels) {
    writePng(path, guideImage(width, height, channels, {4, 5}, {4, 5}));
}

std::unique_ptr<Texture> makeBudgetTexture(const std::string& path, bool nineSliced, bool mipmaps) {
    if (nineSliced) {
        return std::make_unique<Texture_NineSliced>(path, false, mipmaps);
    }
    return std::make_unique<Texture>(path, true, false, mipmaps);
}

// Weighs the texture by its file's header; false when that failed.
bool weighByHeader(Texture& texture) {
    orva::ImageSize size;
    std::string problem;
    return orva::readImageSize(texture.src, size, problem) && texture.weigh(size);
}

class TextureBudgetTest : public GLContextTest {
protected:
    ScratchDir scratch;
    LogCapture log;
};

} // namespace

// The pieces of a nine-sliced texture are a second GL copy of its picture:
// before the slices are known it takes the most they may hold, once loaded what
// they hold. The ten by ten frame of four channels keeps 400 bytes of pixels;
// its pieces are 3, 2 and 4 pixels wide and as many high. The driver pads each
// row to 64 bytes and the rows to a multiple of four.
TEST_F(TextureBudgetTest, ANineSlicedTextureIsChargedForItsPixelsItsGLCopyAndItsPieces) {
    writeBudgetPicture("frame.png", 10, 10, 4);
    const std::uint64_t object = Texture::glObjectBytes;
    const std::uint64_t row = 64;
    const struct {
        bool mipmaps;
        std::uint64_t weighed;
        std::uint64_t loaded;
    } cases[] = {
        // The pieces' bound: their columns 13 pixels wide at most and padded by
        // three rows of 63 bytes, their rows 13 high and padded by three rows of 3.
        {false, 400 + (row * 12 + object) + (13 * 4 + 3 * 63) * (13 + 9) + 9 * object,
         400 + (row * 12 + object) + 9 * (row * 4 + object)},
        // The levels are 10, 5, 2 and 1 pixels square, and so for the bound; a
        // piece 4 wide or high has three levels, the others two.
        {true,
         400 + (row * (12 + 8 + 4 + 4) + object) +
             (13 * 4 + 189) * (13 + 9) + (8 * 4 + 189) * (8 + 9) + (5 * 4 + 189) * (5 + 9) + (4 * 4 + 189) * (4 + 9) +
             9 * object,
         400 + (row * (12 + 8 + 4 + 4) + object) + row * 4 * (2 + 2 + 3 + 2 + 2 + 3 + 3 + 3 + 3) + 9 * object},
    };
    const orva::Budget& budget = orva::memoryBudget();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mipmaps ? "with mipmaps" : "without mipmaps");
        const std::uint64_t before = budget.used();
        auto sliced = makeBudgetTexture("frame.png", true, c.mipmaps);
        EXPECT_EQ(sliced->budgetShare().amount(), 0u) << "nothing is taken until it is weighed";

        ASSERT_TRUE(weighByHeader(*sliced));
        EXPECT_EQ(budget.used() - before, c.weighed);
        sliced->load();
        ASSERT_TRUE(sliced->loaded);
        EXPECT_EQ(budget.used() - before, c.loaded);
        EXPECT_EQ(sliced->heldBytes(), c.loaded);
        sliced->unload();
        EXPECT_EQ(budget.used() - before, 400u) << "it keeps its pixels";
        sliced->load();
        EXPECT_EQ(budget.used() - before, c.loaded) << "loaded again, it takes its GL copies again";
        sliced.reset();
        EXPECT_EQ(budget.used(), before);
    }
}

// What the budget counts is what the allocator holds: the kept pixels and the
// driver's copy, four bytes a pixel for three channels, a third more with
// mipmaps, and the pieces of a nine-sliced texture.
TEST_F(TextureBudgetTest, WhatALoadedTextureIsChargedIsWhatTheAllocatorHoldsForIt) {
    const struct {
        const char* what;
        int width;
        int height;
        int channels;
        bool nineSliced;
        bool mipmaps;
    } cases[] = {
        {"three channels with mipmaps", 512, 384, 3, false, true},
        {"one channel without", 300, 200, 1, false, false},
        {"two channels with mipmaps", 256, 256, 2, false, true},
        {"nine-sliced with mipmaps", 512, 512, 4, true, true},
        {"nine-sliced without", 500, 300, 4, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBudgetPicture("warm-up.png", 16, 16, c.channels);
        writeBudgetPicture("picture.png", c.width, c.height, c.channels);
        // The driver's first texture of a kind sets up what it keeps for all of them.
        makeBudgetTexture("warm-up.png", c.nineSliced, c.mipmaps)->load();
        glFinish();

        const std::size_t heapBefore = heapInUse();
        auto texture = makeBudgetTexture("picture.png", c.nineSliced, c.mipmaps);
        ASSERT_TRUE(weighByHeader(*texture));
        texture->load();
        glFinish();
        const double held = static_cast<double>(heapInUse()) - static_cast<double>(heapBefore);

        // Never less than is held, and more only by a little for each GL texture.
        const auto charged = static_cast<double>(texture->budgetShare().amount());
        const auto textures = static_cast<double>(texture->glTextureCount());
        EXPECT_LE(held, charged + 16 * 1024);
        EXPECT_LE(charged, held * 1.03 + textures * static_cast<double>(Texture::glObjectBytes));
    }
}

// A picture replaced after it was weighed is not decoded past what was weighed:
// one that declares more bytes is refused undecoded; one of fewer bytes whose
// GL copy needs more (one channel then, three now) loads only when the budget
// has room for the difference. A texture loaded again after an unload takes
// what it will hold before it decodes, as weighing did for its first load:
// without room it is refused as such, decoding nothing, and only a file whose
// header now declares more than was weighed is said to have changed.
TEST_F(TextureBudgetTest, APictureChangedSinceItWasWeighedLoadsOnlyWithinItsShare) {
    orva::Budget& budget = orva::memoryBudget();
    // Its pixels, their GL copy and the GL texture.
    const std::uint64_t weighed = 4096 + 4096 + Texture::glObjectBytes;
    const std::uint64_t plenty = UINT64_MAX;
    const std::string larger = " could not be loaded: it is now 128 x 128 pixels (16384 bytes decoded), more than "
                               "the 4096 bytes it was weighed at.";
    const std::string threeChannels =
        " is now 32 x 42 pixels of 3 channels and needs 26048 bytes, more than the 24576 bytes it was weighed at, and "
        "the game's assets have no room for more; it was not loaded. Keep the file as it was when the game started.";
    const std::string noRoom = "no room"; // the budget's refusal, with its figures
    const struct {
        const char* what;
        bool keepsPixels;
        bool reloaded; // loaded and unloaded before the file changes
        int width;     // 0: the file is gone
        int height;
        int channels;
        std::uint64_t room; // beside what is used as it loads
        std::string error;  // after the file's name
        std::uint64_t held; // after a refusal
    } cases[] = {
        {"a larger picture", true, false, 128, 128, 1, plenty, larger, weighed},
        {"as many bytes of three channels, no room", true, false, 32, 42, 3, 0, threeChannels, weighed},
        {"as many bytes of three channels, with room", true, false, 32, 42, 3, plenty, "", 0},
        {"unchanged, reloaded from its pixels, no room", true, true, 64, 64, 1, 0, noRoom, 4096},
        {"gone, reloaded without its pixels, no room", false, true, 0, 0, 0, 0, noRoom, 0},
        {"a larger picture, reloaded without its pixels", false, true, 128, 128, 1, plenty, larger, weighed},
        {"as many bytes of three channels, reloaded without its pixels, room for what was weighed", false, true, 32,
         42, 3, weighed, threeChannels, weighed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBudgetPicture("changing.png", 64, 64, 1);
        Texture texture("changing.png", c.keepsPixels, false, false);
        ASSERT_TRUE(weighByHeader(texture));
        ASSERT_EQ(texture.budgetShare().amount(), weighed);
        if (c.reloaded) {
            texture.load();
            texture.unload();
            ASSERT_FALSE(texture.loaded);
            ASSERT_EQ(texture.budgetShare().amount(), c.keepsPixels ? 4096u : 0u) << "what it kept";
        }
        if (c.width == 0) {
            std::remove("changing.png");
        } else {
            writeBudgetPicture("changing.png", c.width, c.height, c.channels);
        }
        const std::uint64_t held = texture.budgetShare().amount();
        const SmallBudget smaller(budget.limit, c.room == plenty ? budget.limit : budget.used() + c.room);
        log.clear();

        texture.load();

        if (c.error.empty()) {
            EXPECT_TRUE(texture.loaded);
            // Rows of 96 bytes padded to 128, 42 rows to 44.
            EXPECT_EQ(texture.budgetShare().amount(), 32 * 42 * 3 + 128 * 44 + Texture::glObjectBytes);
            EXPECT_EQ(log.texts(Log::Level::Error), std::vector<std::string>{});
            continue;
        }
        // The refusal leaves the total where it was.
        const std::string error =
            c.error != noRoom ? c.error
                              : " would hold 24576 bytes, bringing what the game's assets hold to " +
                                    budget.pastLimitText(budget.used() - held + weighed) + ", past the " +
                                    budget.amountText(budget.limit) +
                                    " they may hold; it was not loaded. Use fewer or smaller pictures.";
        EXPECT_EQ(log.texts(Log::Level::Error), std::vector<std::string>{"Texture \"changing.png\"" + error});
        EXPECT_FALSE(texture.loaded);
        EXPECT_EQ(texture.data != nullptr, c.reloaded && c.keepsPixels) << "it keeps the pixels it kept";
        EXPECT_EQ(texture.textureId, 0u);
        EXPECT_EQ(texture.budgetShare().amount(), c.held);
    }
}
