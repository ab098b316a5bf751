// The tower game's own files under assets/: every id the game looks up is there and loads without falling
// back to an engine default, and the files have the shapes the game relies on.
#include "assets/AssetAudio.h"
#include "assets/AssetFont.h"
#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/ResourceManager.h"
#include "assets/Scenario.h"
#include "audio/NodeOpenAL.h"
#include "core/Geometry.h"
#include "core/Platform.h"
#include "rendering/Font.h"
#include "rendering/MeshInterface.h"
#include "rendering/Texture.h"

#include "GLContext.h"
#include "LogCapture.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The building kinds, which are texture ids as they stand. As meshes, room, foodcourt and supplies
// each come in numbered variants.
const std::vector<std::string> buildings{"support", "balloon", "room", "stairs", "foodcourt", "supplies", "empty",
                                         "blocked"};
const std::vector<std::string> buildingMeshes{"support",     "balloon",     "room-1",     "room-2",
                                              "room-3",      "stairs",      "foodcourt-1", "foodcourt-2",
                                              "supplies-1",  "supplies-2",  "empty",      "blocked"};

// Builds 33 ids: 18 fixed ones, a "btn-" button for each of the seven kinds (not "blocked"), and
// the eight building textures.
std::vector<std::string> textureIds() {
    std::vector<std::string> ids{"uiPanel",    "btn-normal", "btn-over",   "btn-down",     "arrow-up",
                                 "arrow-down", "transparent", "tutorial-1", "tutorial-2",  "tutorial-3",
                                 "tutorial-4", "gameOver-1", "gameOver-2", "summaryPlaque", "wallExterior",
                                 "wallInterior", "foundation", "boat"};
    for (const char* kind : {"support", "balloon", "room", "stairs", "foodcourt", "supplies", "empty"})
        ids.push_back(std::string("btn-") + kind);
    ids.insert(ids.end(), buildings.begin(), buildings.end());
    return ids;
}

// Builds 17 ids: five scene meshes plus the twelve building meshes.
std::vector<std::string> meshIds() {
    std::vector<std::string> ids{"wall", "foundation", "boat", "cube", "water"};
    ids.insert(ids.end(), buildingMeshes.begin(), buildingMeshes.end());
    return ids;
}

const std::vector<std::string> audioIds{"bgm", "btn", "turn", "floor", "build", "build2", "plus", "flood",
                                        "negative"};

// The triangle's own normal, from its winding (counter-clockwise is the front).
glm::vec3 windingNormal(const MeshInterface& mesh, std::size_t triangle) {
    // Looks up corner k of the triangle through the index list.
    auto at = [&](std::size_t k) {
        const Vertex& v = mesh.vertices[mesh.indices[triangle * 3 + k]];
        return glm::vec3(v.x, v.y, v.z);
    };
    // Not normalised: the length is twice the triangle's area, and the tests use only its
    // direction. Example: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
    return glm::cross(at(1) - at(0), at(2) - at(0));
}

struct Sound {
    int rate = 0, channels = 0;
    std::vector<float> samples;
};

// The samples are interleaved, frames × channels floats. If the file does not open, rate stays 0,
// which fails the tests' rate check.
Sound decode(const std::string& path) {
    Sound sound;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    sound.samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
    // The vector is sized beforehand, so a short read leaves zeros at the end.
    sf_readf_float(file, sound.samples.data(), info.frames);
    sf_close(file);
    return sound;
}

} // namespace

// The game's main scenario, read from the project's own assets folder, with the GL context, FreeType and the
// audio device its assets need.
class GameAssetsTest : public GLContextTest {
protected:
    // The working directory before SetUp, restored in TearDown. SetUp moves to TOWER_SOURCE_DIR so
    // the relative "assets/..." paths resolve.
    std::filesystem::path previous;
    // A member, so it also captures what the scenario logs while it is built and loaded in SetUp.
    LogCapture log;
    std::unique_ptr<Scenario> scenario;

    void SetUp() override {
        GLContextTest::SetUp();
        ASSERT_EQ(FT_Init_FreeType(&orva::freeTypeLibrary), 0);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(TOWER_SOURCE_DIR);
        scenario = std::make_unique<Scenario>("assets/scenario.json");
        // Loading fills texture pixels and sounds, which the tests read.
        scenario->load();
    }

    void TearDown() override {
        // The scenario goes first, before the resource manager and default assets it may share.
        scenario.reset();
        ResourceManager::destruct();
        Scenario::destructDefaultAssets();
        FT_Done_FreeType(orva::freeTypeLibrary);
        orva::freeTypeLibrary = nullptr;
        orva::closeDevice();
        std::filesystem::current_path(previous);
        GLContextTest::TearDown();
    }

    // Expects one shape per mesh and returns the first, which is the one the game uses.
    MeshInterface& mesh(const std::string& id) {
        AssetMesh* asset = scenario->getMesh(id);
        EXPECT_EQ(asset->meshes.size(), 1u) << id;
        return *asset->meshes.front();
    }
    Texture& texture(const std::string& id) { return *scenario->getTexture(id)->texture; }
};

TEST_F(GameAssetsTest, EveryIdTheGameLooksUpLoadsFromItsOwnFile) {
    for (const std::string& id : textureIds()) {
        AssetTexture* asset = scenario->getTexture(id);
        // A lookup that fails returns the shared default, so a match here means the id was missing
        // or failed to load.
        ASSERT_NE(asset, Scenario::defaultTexture) << id;
        // The texture file name must be the id.
        EXPECT_EQ(asset->texture->src, "assets/textures/" + id + ".png");
        EXPECT_GT(asset->texture->width, 0u) << id;
        EXPECT_NE(asset->texture->data, nullptr) << id;
    }
    for (const std::string& id : meshIds()) {
        AssetMesh* asset = scenario->getMesh(id);
        ASSERT_NE(asset, Scenario::defaultMesh) << id;
        ASSERT_EQ(asset->meshes.size(), 1u) << id << " must be one shape: the game takes the first";
        EXPECT_GE(asset->meshes.front()->indices.size(), 6u) << id;
    }
    for (const std::string& id : audioIds) {
        AssetAudio* asset = scenario->getAudio(id);
        ASSERT_NE(asset, Scenario::defaultAudio) << id;
        EXPECT_NE(asset->sound, nullptr) << id;
    }
    AssetFont* font = scenario->getFont("FONT");
    ASSERT_NE(font, Scenario::defaultFont);
    EXPECT_EQ(font->font->size, 12.0f);

    // The streamed message runs only when the check fails, so front() is called only on a
    // non-empty list.
    EXPECT_TRUE(log.texts(Log::Level::Warning).empty()) << log.texts(Log::Level::Warning).front();
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
}

// Buildings stand in one cell, the floor tiles lie flat, the walls close round the 6 x 6 floor once scaled by
// 4, and every face is wound to face outwards, because the game culls the rest.
TEST_F(GameAssetsTest, MeshesFitTheirPlacesAndFaceOutwards) {
    const float tolerance = 1e-4f;
    for (const std::string& id : buildingMeshes) {
        // A building must fit the unit cell: x and z within 0..1, its base at y 0 and its top no
        // higher than 1.
        orva::Box box = mesh(id).calcBoundingBox();
        EXPECT_GE(box.x, -tolerance) << id;
        EXPECT_GE(box.z, -tolerance) << id;
        EXPECT_NEAR(box.y, 0.0f, tolerance) << id << " must stand on the floor";
        EXPECT_LE(box.x + box.width, 1 + tolerance) << id;
        EXPECT_LE(box.z + box.depth, 1 + tolerance) << id;
        EXPECT_LE(box.y + box.height, 1 + tolerance) << id << " is taller than a storey";
    }
    for (const char* tile : {"empty", "blocked"}) {
        orva::Box box = mesh(tile).calcBoundingBox();
        EXPECT_NEAR(box.height, 0.0f, tolerance) << tile;
        EXPECT_NEAR(box.width, 1.0f, tolerance) << tile;
        EXPECT_NEAR(box.depth, 1.0f, tolerance) << tile;
    }
    orva::Box wall = mesh("wall").calcBoundingBox();
    // Scaled by 4, the wall spans x from -3 to 3, so unscaled it runs from -0.75 to 0.75.
    EXPECT_NEAR(wall.x * 4, -3.0f, tolerance);
    EXPECT_NEAR((wall.x + wall.width) * 4, 3.0f, tolerance);
    EXPECT_NEAR(wall.height, 1.0f, tolerance);
    orva::Box foundation = mesh("foundation").calcBoundingBox();
    EXPECT_NEAR(foundation.y, 0.0f, tolerance) << "the tower stands on the foundation's height";
    EXPECT_GT(foundation.height, 0.4f) << "the deck must stay above the water the game starts with";

    for (const std::string& id : meshIds()) {
        MeshInterface& m = mesh(id);
        // Each index triple is one triangle. The stored normal of its first corner must point the
        // same way as its winding.
        for (std::size_t t = 0; t < m.indices.size() / 3; ++t) {
            const Vertex& v = m.vertices[m.indices[t * 3]];
            glm::vec3 stored(v.nx, v.ny, v.nz);
            glm::vec3 wound = windingNormal(m, t);
            // For water only the winding is checked: every triangle must face +y.
            if (id == "water") {
                EXPECT_GT(wound.y, 0.0f) << "the sea faces up";
            } else {
                EXPECT_GT(glm::dot(stored, wound), 0.0f) << id << " triangle " << t << " faces inwards";
            }
        }
    }

    // The game turns its wall inwards by reversing the vertex list: that must turn every triangle round.
    MeshInterface& outside = mesh("wall");
    TriMesh inside(true);
    inside.insertVertices(&outside);
    // Reversing the vertices while keeping the indices maps index i to vertex n−1−i, which is
    // meant to flip each triangle's winding.
    std::reverse(inside.vertices.begin(), inside.vertices.end());
    for (std::size_t t = 0; t < inside.indices.size() / 3; ++t) {
        // The first corner projected onto the ground is the horizontal direction from the vertical
        // axis through the origin. A negative dot product means the triangle faces toward the
        // middle.
        glm::vec3 a(inside.vertices[inside.indices[t * 3]].x, 0, inside.vertices[inside.indices[t * 3]].z);
        EXPECT_LT(glm::dot(windingNormal(inside, t), a), 0.0f) << "reversed wall triangle " << t;
    }
}

// Pictures the game draws pixel for pixel have those sizes; the floor texture repeats once per unit.
TEST_F(GameAssetsTest, PicturesHaveTheSizesTheGameDrawsThemAt) {
    EXPECT_EQ(texture("uiPanel").width, 256u);
    EXPECT_EQ(texture("uiPanel").height, 512u);
    for (const std::string& id : textureIds()) {
        // rfind(prefix, 0) == 0 tests whether the id starts with the prefix. This covers
        // btn-normal, btn-over, btn-down and every kind button.
        if (id.rfind("btn-", 0) == 0) {
            EXPECT_EQ(texture(id).width, 32u) << id;
            EXPECT_EQ(texture(id).height, 32u) << id;
        }
        if (id.rfind("tutorial-", 0) == 0 || id.rfind("gameOver-", 0) == 0) {
            // Checks a 16:9 ratio without dividing: 1280 × 9 = 720 × 16 = 11520.
            EXPECT_EQ(texture(id).width * 9, texture(id).height * 16) << id;
        }
    }
    for (const char* arrow : {"arrow-up", "arrow-down"}) {
        EXPECT_EQ(texture(arrow).width, 10u);
        EXPECT_EQ(texture(arrow).height, 10u);
    }
    // The summary's plaque has rounded corners: the screen behind shows there.
    Texture& plaque = texture("summaryPlaque");
    ASSERT_EQ(plaque.channels, 4u);
    // The alpha of the first pixel in the data, which lies in a corner.
    EXPECT_EQ(plaque.data[3], 0);
    // numPixels/2 + width/2 is the middle pixel when the height is even. For 200 × 100 that is
    // 10000 + 100, in row 50, column 100. ×4 + 3 picks its alpha.
    EXPECT_EQ(plaque.data[(plaque.numPixels / 2 + plaque.width / 2) * 4 + 3], 255) << "a solid middle";
    Texture& clear = texture("transparent");
    ASSERT_EQ(clear.channels, 4u);
    // Every pixel of the transparent picture must have zero alpha.
    for (unsigned i = 0; i < clear.numPixels; ++i) EXPECT_EQ(clear.data[i * 4 + 3], 0) << i;

    // Across the wrap the floor changes no more than between neighbouring columns inside it.
    Texture& floor = texture("empty");
    unsigned w = floor.width, h = floor.height, c = floor.channels;
    // The mean over all rows of the summed RGB difference between columns a and b.
    auto columnStep = [&](unsigned a, unsigned b) {
        double sum = 0;
        for (unsigned y = 0; y < h; ++y)
            for (unsigned k = 0; k < 3; ++k)
                sum += std::abs(floor.data[(y * w + a) * c + k] - floor.data[(y * w + b) * c + k]);
        return sum / h;
    };
    double inside = 0;
    // inside is the largest step between neighbouring columns. The step from the last column back
    // to the first must not exceed it.
    for (unsigned x = 1; x < w; ++x) inside = std::max(inside, columnStep(x - 1, x));
    EXPECT_LE(columnStep(w - 1, 0), inside);
}

// The tutorial has three pages (the game hides it at the third click): the
// footer of each shows three page dots, its own lit. Read along the dots' row.
TEST_F(GameAssetsTest, EachTutorialPageShowsThreeDotsWithItsOwnLit) {
    // The RGB values of a lit and an unlit dot.
    const int lit[3] = {0xe6, 0xb5, 0x4a};
    const int unlit[3] = {0x2c, 0x3f, 0x50};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        Texture& t = texture("tutorial-" + std::to_string(page));
        ASSERT_EQ(t.width, 1280u);
        // Row 672, 48 pixels above the bottom of a 720-high page.
        const unsigned y = 720 - 48;
        const auto near = [&](unsigned x, const int* colour) {
            int d = 0;
            for (unsigned k = 0; k < 3; ++k) d += std::abs(t.data[(y * t.width + x) * t.channels + k] - colour[k]);
            // A pixel matches when its three channel differences add up to less than 20.
            return d < 20;
        };
        // Dots as runs of their colours, left to right.
        std::vector<bool> dots;
        bool inDot = false;
        // Only the left half is scanned, where the dots are expected.
        for (unsigned x = 0; x < t.width / 2; ++x) {
            const bool isLit = near(x, lit), isUnlit = near(x, unlit);
            // A dot is counted at the first matching pixel of each run, and that pixel decides
            // whether it is lit.
            if ((isLit || isUnlit) && !inDot) dots.push_back(isLit);
            inDot = isLit || isUnlit;
        }
        // Example: page 2 expects {false, true, false}.
        std::vector<bool> expected(3, false);
        expected[page - 1] = true;
        EXPECT_EQ(dots, expected);
    }
}

// The music runs a minute or more and ends where it starts; nothing clips.
TEST_F(GameAssetsTest, TheMusicLoopsSeamlesslyAndNoSoundClips) {
    for (const std::string& id : audioIds) {
        Sound sound = decode("assets/audio/" + id + ".ogg");
        // Every sound must be at 44100 Hz.
        ASSERT_EQ(sound.rate, 44100) << id;
        float peak = 0;
        for (float s : sound.samples) peak = std::max(peak, std::fabs(s));
        // The peak must stay below 0.95 so nothing clips, and above 0.1 so the sound is audible.
        EXPECT_LT(peak, 0.95f) << id;
        EXPECT_GT(peak, 0.1f) << id << " is nearly silent";
    }
    Sound music = decode("assets/audio/bgm.ogg");
    ASSERT_EQ(music.channels, 2);
    // The music is stereo and interleaved, so two samples make one frame.
    std::size_t frames = music.samples.size() / 2;
    // At least 60 seconds at 44100 frames a second.
    EXPECT_GE(frames, 60u * 44100u);
    float largestStep = 0;
    // Going back two samples compares the same channel in consecutive frames.
    for (std::size_t i = 2; i < music.samples.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(music.samples[i] - music.samples[i - 2]));
    // For each channel, the first and last frames must differ by less than a quarter of the
    // largest step found in the music.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LT(std::fabs(music.samples[channel] - music.samples[(frames - 1) * 2 + channel]), largestStep * 0.25f)
            << "a click at the loop point";
}
