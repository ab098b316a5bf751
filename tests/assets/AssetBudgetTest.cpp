// One memory budget for every scenario: an entry takes its share as it is
// made, and again as it loads after an unload, and gives it back when it goes,
// also when another of its type and id takes its place; a file that grows
// after it was weighed is charged as it was read; and a refusal that ends the
// game says so.
#include "AssetFolders.h"
#include "FileContent.h"
#include "GrowingFile.h"
#include "PngFile.h"
#include "ScenarioFolders.h"
#include "SmallBudget.h"
#include "SoundFile.h"

#include "assets/AssetFont.h"
#include "assets/AssetTexture.h"
#include "assets/AssetTextureSampler.h"
#include "assets/Scenario.h"
#include "core/Budget.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "rendering/Font.h"
#include "rendering/ImageDecoder.h"
#include "rendering/MeshInterface.h"
#include "rendering/Texture.h"
#include "rendering/TextureSampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class AssetBudgetTest : public ScenarioFolderTest {
protected:
    void SetUp() override {
        ScenarioFolderTest::SetUp();
        // The engine's defaults are made by the first scenario and held throughout.
        scenarios.push_back(emptyScenario(folders));
    }
};

} // namespace

// The second entry of a type and id takes the first one's place: the first is
// deleted and gives back its share, whatever its kind.
TEST_F(AssetBudgetTest, AnEntryDisplacedByAnotherOfItsTypeAndIdIsNoLongerCharged) {
    const PngHeader smaller{32, 32};
    const PngHeader larger{64, 48};
    folders.write("assets/textures/smaller.png", pngFile(smaller, deflated(blankImageData(smaller))));
    folders.write("assets/textures/larger.png", pngFile(larger, deflated(blankImageData(larger))));
    writeSoundFile("assets/audio/short.wav", 1, 44100, ramp(1000));
    writeSoundFile("assets/audio/long.wav", 2, 44100, ramp(3000));
    folders.write("assets/meshes/one.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    folders.write("assets/meshes/two.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
    const std::uint64_t vertex = sizeof(Vertex);
    const std::uint64_t index = sizeof(std::uint32_t);
    const std::uint64_t face = std::filesystem::file_size("assets/engine basics/OpenSans-Regular.ttf");
    const struct {
        const char* type;
        std::string first;  // the entry's keys but its type and id
        std::string second;
        std::uint64_t held; // by the second, once loaded
    } cases[] = {
        // Its pixels, their GL copy without mipmaps (its rows need no padding)
        // and the GL texture.
        {"texture", R"("src": "smaller.png", "generateMipmaps": false)",
         R"("src": "larger.png", "generateMipmaps": false)", 2 * 64 * 48 * 4 + Texture::glObjectBytes},
        // Its samples and OpenAL's copy.
        {"audio", R"("src": "long.wav")", R"("src": "short.wav", "stream": true)", 2 * 1000 * 2},
        {"font", R"("src": "../engine basics/OpenSans-Regular.ttf")", R"("src": "../engine basics/OpenSans-Regular.ttf")",
         face},
        // In memory and on the card, and the mesh's objects.
        {"mesh", R"("src": "two.obj")", R"("src": "one.obj")", 2 * (3 * vertex + 3 * index) + MeshInterface::objectBytes},
    };
    const orva::Budget& budget = orva::memoryBudget();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        folders.write("assets/scenario.json", std::string(R"({"assets": [{"id": "a", "type": ")") + c.type +
                                                  R"(", )" + c.first + R"(}, {"id": "a", "type": ")" + c.type +
                                                  R"(", )" + c.second + "}]}");
        const std::uint64_t before = budget.used();

        scenarios.push_back(std::make_unique<Scenario>("assets/scenario.json"));
        scenarios.back()->load();

        EXPECT_EQ(scenarios.back()->assets.at(c.type).size(), 1u);
        EXPECT_EQ(budget.used() - before, c.held);
        scenarios.pop_back();
        EXPECT_EQ(budget.used(), before);
    }
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// Entries and GL textures are counted as well as bytes: past either count the
// entry is refused, a scenario's before it is made.
TEST_F(AssetBudgetTest, EntriesAndGLTexturesPastTheirCountsAreRefused) {
    const PngHeader tiny{4, 4};
    folders.write("assets/textures/tiny.png", pngFile(tiny, deflated(blankImageData(tiny))));
    const std::string sliced = R"({"id": "sliced", "type": "texture", "src": "tiny.png", "nineSliced": true})";
    const std::string plain = R"({"id": "plain", "type": "texture", "src": "tiny.png"})";
    const struct {
        const char* what;
        orva::Budget& budget;
        std::uint64_t room;
        std::string assets;
        std::string filed; // the one texture
        // From the budget, limited to what was used and the room.
        std::string (*error)(const orva::Budget& budget);
    } cases[] = {
        {"entries", orva::entryBudget(), 1, sliced + ", " + plain, "sliced",
         [](const orva::Budget& budget) {
             return R"(Scenario "assets/scenario.json": "assets"[1]: the game's assets may number )" +
                    budget.amountText(budget.limit) +
                    " in all, and there are that many; the entry was refused. Use fewer entries.";
         }},
        {"GL textures, ten for a nine-sliced texture", orva::textureBudget(), 10, plain + ", " + sliced, "plain",
         [](const orva::Budget& budget) {
             return R"(Asset "sliced" (texture) in "assets/scenario.json": its picture "assets/textures/tiny.png" )"
                    "would hold 10 textures, bringing what the game's assets hold to " +
                    budget.pastLimitText(budget.limit + 1) + ", past the " + budget.amountText(budget.limit) +
                    " they may hold; the entry was refused. Use fewer or smaller pictures.";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folders.write("assets/scenario.json", R"({"assets": [)" + c.assets + "]}");
        const std::uint64_t used = c.budget.used();
        const SmallBudget smaller(c.budget.limit, used + c.room);
        log.clear();

        scenarios.push_back(std::make_unique<Scenario>("assets/scenario.json"));

        EXPECT_EQ(errors(), std::vector<std::string>{c.error(c.budget)});
        ASSERT_EQ(scenarios.back()->assets.count("texture"), 1u);
        const auto& textures = scenarios.back()->assets.at("texture");
        ASSERT_EQ(textures.size(), 1u);
        EXPECT_EQ(textures.begin()->first, c.filed);
        scenarios.pop_back();
        EXPECT_EQ(c.budget.used(), used);
    }
}

// Every error ends the game: the message of a font past the budget says the
// entry was refused, and the game ends with it.
TEST_F(AssetBudgetTest, InTheGameAFontPastTheBudgetEndsTheStartWithTheRefusal) {
    folders.write("assets/scenario.json",
                  R"({"assets": [{"id": "big", "type": "font", "src": "../engine basics/OpenSans-Regular.ttf"}]})");
    const SmallBudget smaller(orva::memoryBudget().limit, orva::memoryBudget().used() + 1000);
    Log::throwOnError = true;
    EXPECT_EXIT(Scenario("assets/scenario.json"), testing::ExitedWithCode(1),
                R"(Asset "big" \(font\) in "assets/scenario\.json": its font file "assets/fonts/\.\./engine )"
                R"(basics/OpenSans-Regular\.ttf" would hold [0-9]+ bytes, bringing what the game's assets hold to )"
                R"([0-9,.]+ (bytes|MB), past the [0-9,.]+ (bytes|MB) they may hold; the entry was refused\. Use fewer )"
                R"(font entries or smaller font files\.)");
}

// A texture loaded again after an unload (the engine's load and unload passes)
// takes what it will hold before anything is decoded, as its entry did when it
// was made. One byte short of room it stays unloaded, with the budget's
// refusal naming the entry and, to the byte, what the game's assets would hold
// (what they hold, less what the texture kept, and what it will hold: megabytes
// of kept pixels counted twice would show); the total and the pixels it kept
// are as they were, the file did not change and nothing says it did. With room
// again it loads, and the assets then hold what the refusal said they would.
TEST_F(AssetBudgetTest, ATextureLoadedAgainWithoutRoomIsRefusedForTheBudgetAndKeepsWhatItHeld) {
    const PngHeader tiny{4, 4};
    const PngHeader large{1024, 1024};
    folders.write("assets/textures/tiny.png", pngFile(tiny, deflated(blankImageData(tiny))));
    folders.write("assets/textures/large.png", pngFile(large, deflated(blankImageData(large))));
    folders.write("assets/textures/tiny.def", R"({"t": "tiny.png", "w": 4, "h": 4})");
    const struct {
        const char* type;
        std::string keys; // but its type and id
        const char* picture;
        std::uint64_t kept; // its pixels
        // Nine-sliced: the load takes the most its pieces may hold and then
        // keeps what they do hold.
        bool takesMore;
        Texture* (*texture)(Asset* asset);
    } cases[] = {
        {"texture", R"("src": "tiny.png", "generateMipmaps": false)", "tiny.png", 4 * 4 * 4, false,
         [](Asset* asset) { return dynamic_cast<AssetTexture&>(*asset).texture; }},
        {"texture", R"("src": "large.png", "generateMipmaps": false)", "large.png", 1024 * 1024 * 4, false,
         [](Asset* asset) { return dynamic_cast<AssetTexture&>(*asset).texture; }},
        {"texture", R"("src": "tiny.png", "nineSliced": true, "generateMipmaps": true)", "tiny.png", 4 * 4 * 4, true,
         [](Asset* asset) { return dynamic_cast<AssetTexture&>(*asset).texture; }},
        {"textureSampler", R"("src": "tiny.def", "generateMipmaps": false)", "tiny.png", 4 * 4 * 4, false,
         [](Asset* asset) { return dynamic_cast<AssetTextureSampler&>(*asset).sampler->texture; }},
    };
    orva::Budget& budget = orva::memoryBudget();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        folders.write("assets/scenario.json", std::string(R"({"assets": [{"id": "a", "type": ")") + c.type +
                                                  R"(", )" + c.keys + "}]}");
        scenarios.push_back(std::make_unique<Scenario>("assets/scenario.json"));
        Scenario& scenario = *scenarios.back();
        Texture* texture = c.texture(scenario.getAsset(c.type, "a"));
        ASSERT_NE(texture, nullptr);
        // What it takes to load; a sampler's texture is loaded as it is made.
        const std::uint64_t toLoad = texture->budgetShare().amount();
        scenario.load();
        ASSERT_TRUE(texture->loaded);
        scenario.unload();
        ASSERT_FALSE(texture->loaded);
        const std::uint64_t kept = texture->budgetShare().amount();
        ASSERT_EQ(kept, c.kept) << "its pixels";
        const std::uint64_t used = budget.used();
        const std::uint64_t wouldHold = used - kept + toLoad;
        {
            const SmallBudget oneByteShort(budget.limit, wouldHold - 1);
            log.clear();

            scenario.load();

            EXPECT_EQ(errors(), std::vector<std::string>{
                                    R"(Asset "a" ()" + std::string(c.type) +
                                    R"() in "assets/scenario.json": its picture "assets/textures/)" + c.picture +
                                    "\" would hold " + budget.amountText(toLoad) +
                                    ", bringing what the game's assets hold to " + orva::countText(wouldHold) +
                                    " bytes, past the " + budget.amountText(wouldHold - 1) +
                                    " they may hold; it was not loaded. Use fewer or smaller pictures."});
            EXPECT_FALSE(texture->loaded);
            EXPECT_EQ(texture->textureId, 0u);
            EXPECT_NE(texture->data, nullptr) << "it keeps its pixels";
            EXPECT_EQ(texture->budgetShare().amount(), kept);
            EXPECT_EQ(budget.used(), used);
            scenario.unload();
        }
        log.clear();
        scenario.load();
        EXPECT_TRUE(texture->loaded) << "with room it loads";
        EXPECT_EQ(errors(), std::vector<std::string>{});
        if (!c.takesMore) {
            EXPECT_EQ(budget.used(), wouldHold);
        }
        scenarios.pop_back();
        EXPECT_EQ(budget.used(), used - kept);
    }
}

// A load refused for the budget says the same of an entry's texture as of a
// texture of the program's own, figures and all; only the name differs.
TEST_F(AssetBudgetTest, ATextureLoadRefusedForTheBudgetSaysTheSameForAnEntryAndOnItsOwn) {
    const PngHeader large{1024, 1024};
    folders.write("assets/textures/large.png", pngFile(large, deflated(blankImageData(large))));
    folders.write("assets/scenario.json",
                  R"({"assets": [{"id": "a", "type": "texture", "src": "large.png", "generateMipmaps": false}]})");
    scenarios.push_back(std::make_unique<Scenario>("assets/scenario.json"));
    Scenario& scenario = *scenarios.back();
    Texture own("assets/textures/large.png", true, false, false);
    orva::ImageSize size;
    std::string problem;
    ASSERT_TRUE(orva::readImageSize(own.src, size, problem)) << problem;
    ASSERT_TRUE(own.weigh(size));
    // Both keep their pixels and would take as much again to load.
    scenario.load();
    scenario.unload();
    own.load();
    own.unload();
    orva::Budget& budget = orva::memoryBudget();
    const SmallBudget full(budget.limit, budget.used());
    log.clear();

    scenario.load();
    own.load();

    const std::string entryName =
        R"(Asset "a" (texture) in "assets/scenario.json": its picture "assets/textures/large.png")";
    const std::string ownName = R"(Texture "assets/textures/large.png")";
    const std::vector<std::string> refusals = errors();
    ASSERT_EQ(refusals.size(), 2u);
    ASSERT_EQ(refusals[0].substr(0, entryName.size()), entryName);
    ASSERT_EQ(refusals[1].substr(0, ownName.size()), ownName);
    EXPECT_EQ(refusals[0].substr(entryName.size()), refusals[1].substr(ownName.size()));
    EXPECT_FALSE(own.loaded);
    EXPECT_FALSE(dynamic_cast<AssetTexture&>(*scenario.getAsset("texture", "a")).texture->loaded);
}

// A font file that grows between the check its entry is weighed by and the
// font's own read of it is charged what was read: with room for the growth it
// is held whole and charged whole; without, the entry is refused, naming what
// it would hold, and gives its share back.
TEST_F(AssetBudgetTest, AFontFileThatGrowsBetweenItsCheckAndItsReadIsChargedWhatWasRead) {
    const std::string face = fileContent("assets/engine basics/OpenSans-Regular.ttf");
    ASSERT_FALSE(face.empty());
    // FreeType reads a face by its tables and passes over what follows them.
    const std::string more(64 * 1024, '\0');
    const std::uint64_t read = face.size() + more.size();
    folders.write("assets/scenario.json", R"({"assets": [{"id": "f", "type": "font", "src": "growing.ttf"}]})");
    orva::Budget& budget = orva::memoryBudget();
    const struct {
        const char* what;
        bool room; // for the growth, or only for the file as checked
    } cases[] = {
        {"room for the growth", true},
        {"room for the file as checked", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folders.write("assets/fonts/growing.ttf", face);
        const std::uint64_t used = budget.used();
        const SmallBudget smaller(budget.limit, c.room ? budget.limit : used + face.size());
        const GrowingFile growing("assets/fonts/growing.ttf", more);
        log.clear();

        scenarios.push_back(std::make_unique<Scenario>("assets/scenario.json"));

        ASSERT_TRUE(growing.grew());
        if (c.room) {
            EXPECT_EQ(errors(), std::vector<std::string>{});
            const auto* font = dynamic_cast<AssetFont*>(scenarios.back()->getAsset("font", "f"));
            ASSERT_NE(font, nullptr);
            ASSERT_NE(font->font, nullptr);
            EXPECT_EQ(font->font->faceBytes.size(), read);
            EXPECT_EQ(budget.used() - used, read);
        } else {
            EXPECT_EQ(errors(),
                      std::vector<std::string>{
                          R"(Asset "f" (font) in "assets/scenario.json": its font file "assets/fonts/growing.ttf" )"
                          "would hold " +
                          budget.amountText(read) + ", bringing what the game's assets hold to " +
                          budget.pastLimitText(used + read) + ", past the " + budget.amountText(budget.limit) +
                          " they may hold; the entry was refused. Use fewer font entries or smaller font files."});
            EXPECT_EQ(scenarios.back()->assets.count("font"), 0u);
            EXPECT_EQ(budget.used(), used);
        }
        scenarios.pop_back();
        EXPECT_EQ(budget.used(), used);
    }
}
