// Both of the game's scenario files filled with every kind of asset past the
// memory budget (made small here): what the game's assets hold stays within it,
// as the budget counts it and as the allocator holds it.
#include "GameAssetsFixture.h"
#include "HeapInUse.h"
#include "PngFile.h"
#include "ScenarioFolders.h"
#include "SmallBudget.h"
#include "SoundFile.h"

#include "AssetBuilding.h"
#include "MY_ResourceManager.h"

#include "assets/AssetAudio.h"
#include "assets/AssetFont.h"
#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/AssetTextureSampler.h"
#include "assets/Scenario.h"
#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_Sound.h"
#include "audio/OpenAL_Source.h"
#include "core/Budget.h"
#include "rendering/Font.h"
#include "rendering/MeshInterface.h"
#include "rendering/Texture.h"
#include "rendering/TextureSampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// What an asset's objects hold, as they show it.
std::uint64_t heldByAsset(const Asset* asset) {
    std::uint64_t held = 0;
    const auto meshes = [&held](const auto& list) {
        for (const MeshInterface* mesh : list) {
            held += AssetMesh::meshBytesHeld(mesh->amount());
        }
    };
    if (const auto* texture = dynamic_cast<const AssetTexture*>(asset)) {
        held = texture->texture->heldBytes();
    } else if (const auto* sampler = dynamic_cast<const AssetTextureSampler*>(asset)) {
        held = sampler->sampler != nullptr ? sampler->sampler->texture->heldBytes() : 0;
    } else if (const auto* audio = dynamic_cast<const AssetAudio*>(asset)) {
        held = audio->sound->source->buffer->heldBytes();
    } else if (const auto* font = dynamic_cast<const AssetFont*>(asset)) {
        held = font->font != nullptr ? font->font->faceBytes.size() : 0;
    } else if (const auto* mesh = dynamic_cast<const AssetMesh*>(asset)) {
        meshes(mesh->meshes);
    } else if (const auto* building = dynamic_cast<const AssetBuilding*>(asset)) {
        meshes(building->meshes);
    }
    return held;
}

std::uint64_t heldByScenario(const Scenario& scenario) {
    std::uint64_t held = 0;
    for (const auto& byType : scenario.assets) {
        for (const auto& byId : byType.second) {
            held += heldByAsset(byId.second);
        }
    }
    return held;
}

std::uint64_t heldByDefaults() {
    std::uint64_t held = 0;
    for (const Asset* asset : Scenario::defaultAssets) {
        held += heldByAsset(asset);
    }
    return held;
}

// Two thousand triangles, every corner a vertex of its own.
std::string fillObj() {
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        const std::string x = std::to_string(i);
        text += "v " + x + " 0 0\nv " + x + " 1 0\nv " + x + " 0 1\n";
    }
    for (int i = 0; i < 2000; ++i) {
        text += "f " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " " + std::to_string(3 * i + 3) +
                "\n";
    }
    return text;
}

class FilledBudgetTest : public GameAssetsTest {};

} // namespace

// The main scenario holds a round of every kind; the building definitions
// more rounds, then fonts, the smallest, until nothing is left, then a round
// that must all be refused.
TEST_F(FilledBudgetTest, EveryKindFilledInBothScenariosStaysWithinTheBudget) {
    const PngHeader picture{512, 512};
    folders.write("assets/textures/fill.png", pngFile(picture, deflated(blankImageData(picture))));
    folders.write("assets/textures/fill.def", R"({"t": "fill.png", "w": 64, "h": 64})");
    writeSoundFile("assets/audio/fill.wav", 1, 44100, sines(100000, 1));
    folders.write("assets/meshes/fill.obj", fillObj());

    const auto entry = [](const std::string& type, const std::string& id, const std::string& keys) {
        return R"({"type": ")" + type + R"(", "id": ")" + id + R"(", )" + keys + "}, ";
    };
    const auto round = [&entry](const std::string& n, bool buildings) {
        std::string text = entry("texture", "t" + n, R"("src": "fill.png", "generateMipmaps": true)") +
                           entry("texture", "n" + n, R"("src": "fill.png", "nineSliced": true, "generateMipmaps": true)") +
                           entry("textureSampler", "s" + n, R"("src": "fill.def", "generateMipmaps": true)") +
                           entry("audio", "a" + n, R"("src": "fill.wav")") +
                           entry("audio", "r" + n, R"("src": "fill.wav", "stream": true)") +
                           entry("font", "f" + n, R"("src": "../engine basics/OpenSans-Regular.ttf")") +
                           entry("mesh", "m" + n, R"("src": "fill.obj")");
        if (buildings) {
            text += entry("building", "b" + n, R"("meshes": ["fill", "fill", "fill"])");
        }
        return text;
    };
    // Without the comma after the last entry.
    const auto assets = [](const std::string& entries) {
        return "{\"assets\": [" + entries.substr(0, entries.size() - 2) + "]}";
    };
    folders.write("assets/scenario.json",
                  assets(R"({"id": "fill", "type": "mesh", "src": "fill.obj"}, )" + round("main", false)));
    std::string buildings = round("0", true) + round("1", true);
    for (int i = 0; i < 40; ++i) {
        buildings += entry("font", "font" + std::to_string(i), R"("src": "../engine basics/OpenSans-Regular.ttf")");
    }
    buildings += round("last", true);

    // The engine's defaults come first, as in the game, and are warmed up: the
    // driver's first textures set up what it keeps for all of them.
    emptyScenario(folders);
    for (Asset* asset : Scenario::defaultAssets) {
        asset->load();
    }
    orva::Budget& budget = orva::memoryBudget();
    const std::uint64_t before = budget.used();
    ASSERT_EQ(before, heldByDefaults());
    const std::uint64_t room = std::uint64_t{20} << 20;
    const SmallBudget smaller(budget.limit, before + room);
    const std::size_t heapBefore = heapInUse();

    // The text inside the list, without the comma after the last entry.
    loadBuildings(buildings.substr(0, buildings.size() - 2));

    ASSERT_NE(MY_ResourceManager::buildings, nullptr);
    const Scenario& main = *MY_ResourceManager::scenario;
    const Scenario& definitions = *MY_ResourceManager::buildings;
    EXPECT_LE(budget.used(), budget.limit);
    EXPECT_EQ(budget.used(), heldByDefaults() + heldByScenario(main) + heldByScenario(definitions))
        << "what the assets hold is counted, once";
    EXPECT_GT(heldByScenario(main), room / 4);
    EXPECT_GT(heldByScenario(definitions), room / 8);
    // Besides what the budget counts, the entries' own objects, a few
    // kilobytes each, and the parsed files.
    const double allocated = static_cast<double>(heapInUse()) - static_cast<double>(heapBefore);
    EXPECT_LT(allocated, static_cast<double>(room + (std::uint64_t{2} << 20))) << "bytes";

    // Every kind was filled to the budget: the last round was refused, but for
    // the sounds, which stay silent.
    for (const std::string id : {"t", "n", "s", "a", "r", "f", "m", "b"}) {
        const Asset* found = nullptr;
        for (const auto& byType : definitions.assets) {
            const auto at = byType.second.find(id + "last");
            found = at != byType.second.end() ? at->second : found;
        }
        const bool sound = id == "a" || id == "r";
        EXPECT_EQ(found != nullptr, sound) << id;
        if (sound && found != nullptr) {
            EXPECT_EQ(heldByAsset(found), 0u) << id;
        }
    }
}
