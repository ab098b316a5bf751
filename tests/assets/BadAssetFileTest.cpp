// Spoiled scenario, building, sampler-definition and OBJ files, each in a
// scratch copy of the game's folders: every one is refused with a message that
// names the file (and, for JSON, the line and column), quickly, and nothing
// crashes.

#include "AssetFolders.h"
#include "BmpTgaHeader.h"
#include "GLContext.h"
#include "DecoderCalls.h"
#include "JsonText.h"
#include "LogCapture.h"
#include "PngFile.h"
#include "ScenarioFolders.h"
#include "ScratchDir.h"
#include "SmallBudget.h"
#include "SoundFile.h"
#include "SpoiledFiles.h"

#include "app/Engine.h"
#include "assets/AssetAudio.h"
#include "assets/AssetFont.h"
#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/AssetTextureSampler.h"
#include "assets/ObjLoader.h"
#include "assets/Scenario.h"
#include "audio/NodeOpenAL.h"
#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_Sound.h"
#include "audio/OpenAL_Source.h"
#include "core/Budget.h"
#include "core/Log.h"
#include "rendering/Font.h"
#include "rendering/MeshInterface.h"
#include "rendering/Texture.h"
#include "rendering/TextureSampler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// A spoiled file: text that does not parse, or something that is no file.
struct Spoiled {
    const char* what;
    std::string text;                          // written when make is null
    void (*make)(const std::string& path);     // otherwise makes the path
    std::string message;                       // after the file's name
};

const std::vector<Spoiled>& spoiledJson() {
    static const std::vector<Spoiled> cases = {
        {"a missing comma", "{\"assets\": [\n  {\"type\": \"texture\", \"id\": \"a\"}\n  {\"type\": \"texture\"}\n]}",
         nullptr, " does not parse: line 3, column 3: Missing ',' or ']' in array declaration."},
        {"an empty file", "", nullptr, " does not parse: line 1, column 1: Syntax error: value, object or array expected."},
        {"a second value after the first", "{\"assets\": []}\n{\"assets\": []}", nullptr,
         " does not parse: line 2, column 1: more text follows the JSON value; a file holds one value."},
        {"stray brackets after the value", "{\"assets\": []} } ]", nullptr,
         " does not parse: line 1, column 16: more text follows the JSON value; a file holds one value."},
        {"text cut short", "{\"assets\": [{\"type\": \"texture\", \"id\": \"a\", \"src\": \"x.p", nullptr,
         " does not parse: line 1, column 51: "},
        // A NUL is no end of the file.
        {"a NUL after the value", "{\"assets\": []}" + std::string(1, '\0'), nullptr,
         " does not parse: line 1, column 15: a NUL byte follows the JSON value; a file holds one value."},
        {"a NUL and text after the value", "{\"assets\": []}" + std::string(1, '\0') + "garbage", nullptr,
         " does not parse: line 1, column 15: a NUL byte follows the JSON value; a file holds one value."},
        {"a NUL in a word",
         "{\"assets\": [{\"type\": \"texture\", \"id\": \"a\", \"nineSliced\": fal" + std::string(1, '\0') + "se}]}",
         nullptr, " does not parse: line 1, column 61: a NUL byte stands in the JSON text; JSON allows one only in a "
         "string, written \\u0000."},
        {"a NUL in a number", "{\"assets\": [1" + std::string(1, '\0') + "2]}", nullptr,
         " does not parse: line 1, column 14: a NUL byte stands in the JSON text; JSON allows one only in a string, "
         "written \\u0000."},
        {"nested past 1,000 levels", "{\"assets\": " + std::string(1000, '[') + std::string(1000, ']') + "}", nullptr,
         " does not parse: line 1, column 1011: lists and objects nest deeper than the 1,000 levels allowed for a JSON "
         "file."},
        // One kind of file that is no file shows the wiring; BadFileTest has them all.
        {spoiledFile("a pipe").what, "", spoiledFile("a pipe").make,
         std::string(" ") + spoiledFile("a pipe").problem},
    };
    return cases;
}

void makeSpoiled(const AssetFolders& folders, const Spoiled& s, const std::string& path) {
    if (s.make != nullptr) {
        s.make(path);
    } else {
        folders.write(path, s.text);
    }
}

// The GL context, FreeType and the audio device are there for the default
// assets that the first scenario makes.
class BadAssetFileTest : public ScenarioFolderTest {};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// The scenario and the buildings are both scenarios: one reader, one message.
TEST_F(BadAssetFileTest, ASpoiledScenarioOrBuildingsFileIsNamedWithItsLineAndColumn) {
    for (const char* name : {"assets/scenario.json", "assets/buildings.json"}) {
        for (const Spoiled& s : spoiledJson()) {
            SCOPED_TRACE(std::string(name) + ": " + s.what);
            std::filesystem::remove_all(name);
            makeSpoiled(folders, s, name);
            log.clear();
            const auto start = std::chrono::steady_clock::now();
            scenarios.push_back(std::make_unique<Scenario>(name));
            EXPECT_LT(secondsSince(start), 5.0);

            const Texts reported = errors();
            ASSERT_EQ(reported.size(), 1u);
            const std::string prefix = s.make != nullptr ? "File" : "JSON file";
            const std::string expected = prefix + " \"" + name + "\"" + s.message;
            EXPECT_EQ(reported[0].substr(0, expected.size()), expected) << reported[0];
            // Were the game to go on, the scenario is empty and usable.
            EXPECT_TRUE(scenarios.back()->assets.empty());
            EXPECT_TRUE(scenarios.back()->root.isNull());
        }
    }
}

TEST_F(BadAssetFileTest, ASpoiledScenarioEndsTheGameWithTheReason) {
    folders.write("assets/scenario.json", "{\n  \"assets\": [\n    {\"id\": \"a\",}\n  ]\n}");
    // The first scenario makes the defaults; the death test's child does so too.
    Log::throwOnError = true;
    EXPECT_EXIT(Scenario("assets/scenario.json"), testing::ExitedWithCode(1),
                "JSON file \"assets/scenario.json\" does not parse: line 3, column 16: ");
}

TEST_F(BadAssetFileTest, ASpoiledSamplerDefinitionIsNamedWithItsLineAndColumn) {
    for (const Spoiled& s : spoiledJson()) {
        SCOPED_TRACE(s.what);
        const std::string path = "assets/textures/cells.def";
        std::filesystem::remove_all(path);
        makeSpoiled(folders, s, path);
        log.clear();
        AssetTextureSampler asset(parseJson(R"({"id": "s", "type": "textureSampler", "src": "cells.def"})"), nullptr);
        EXPECT_EQ(asset.sampler, nullptr);
        const Texts reported = errors();
        ASSERT_EQ(reported.size(), 1u);
        const std::string prefix = s.make != nullptr ? "File" : "JSON file";
        const std::string expected = prefix + " \"" + path + "\"" + s.message;
        EXPECT_EQ(reported[0].substr(0, expected.size()), expected) << reported[0];
    }
}

// ---- Pictures, fonts and sounds, which go to their decoders ----

namespace {

Texture* textureOf(Asset* asset) {
    if (auto* texture = dynamic_cast<AssetTexture*>(asset)) {
        return texture->texture;
    }
    auto* sampler = dynamic_cast<AssetTextureSampler*>(asset);
    return sampler != nullptr && sampler->sampler != nullptr ? sampler->sampler->texture : nullptr;
}

// True when the asset holds nothing read from its file.
bool nothingRead(Asset* asset) {
    if (auto* font = dynamic_cast<AssetFont*>(asset)) {
        return font->font->face == nullptr && font->font->faceBytes.empty();
    }
    if (auto* mesh = dynamic_cast<AssetMesh*>(asset)) {
        return mesh->meshes.empty();
    }
    if (auto* audio = dynamic_cast<AssetAudio*>(asset)) {
        const OpenAL_Buffer* buffer = audio->sound->source->buffer;
        return buffer->sampleCount == 0 && buffer->samples.capacity() == 0;
    }
    Texture* texture = textureOf(asset);
    return texture != nullptr && texture->data == nullptr && texture->textureId == 0;
}

} // namespace

// Every file the engine hands to a decoder is checked first, like those it
// reads whole: a missing sound stays a warning, the others errors. A picture's
// header is read as its entry is made, so its entry is named too, and the
// refused entry loads nothing.
TEST_F(BadAssetFileTest, APictureFontOrSoundThatIsNoFileIsRefusedByNameUnread) {
    folders.write("assets/textures/cells.def", R"({"t": "cells.png"})");
    const struct {
        const char* what;
        const char* path;
        Asset* (*make)();
        Log::Level level;
        const char* cap;
        const char* entry; // named before the file
    } users[] = {
        {"a texture", "assets/textures/uiPanel.png",
         [] { return static_cast<Asset*>(AssetTexture::create(parseJson(R"({"id": "p", "src": "uiPanel.png"})"), nullptr)); },
         Log::Level::Error, "64 MB allowed for a picture", R"(Asset "p" (NO_TYPE): )"},
        {"the image a sampler definition names", "assets/textures/cells.png",
         [] { return static_cast<Asset*>(AssetTextureSampler::create(parseJson(R"({"id": "s", "src": "cells.def"})"), nullptr)); },
         Log::Level::Error, "64 MB allowed for a picture", R"(Asset "s" (NO_TYPE): )"},
        {"a font", "assets/fonts/face.ttf",
         [] { return static_cast<Asset*>(AssetFont::create(parseJson(R"({"id": "f", "src": "face.ttf"})"), nullptr)); },
         Log::Level::Error, "32 MB allowed for a font file", ""},
        {"a sound", "assets/audio/bgm.ogg",
         [] { return static_cast<Asset*>(AssetAudio::create(parseJson(R"({"id": "a", "src": "bgm.ogg"})"), nullptr)); },
         Log::Level::Warning, "128 MB allowed for a sound file", ""},
        {"a streamed sound", "assets/audio/bgm.ogg",
         [] {
             return static_cast<Asset*>(
                 AssetAudio::create(parseJson(R"({"id": "a", "src": "bgm.ogg", "stream": true})"), nullptr));
         },
         Log::Level::Warning, "128 MB allowed for a sound file", ""},
    };
    for (const auto& user : users) {
        for (const SpoiledFile& spoiled : spoiledFiles()) {
            SCOPED_TRACE(std::string(user.what) + " as " + spoiled.what);
            std::filesystem::remove_all(user.path);
            spoiled.make(user.path);
            log.clear();

            std::unique_ptr<Asset> asset(user.make());
            asset->load();

            const Texts reported = log.texts(user.level);
            ASSERT_FALSE(reported.empty());
            EXPECT_EQ(log.texts(user.level == Log::Level::Error ? Log::Level::Warning : Log::Level::Error), Texts{});
            const std::string expected =
                user.entry + std::string("File \"") + std::string(user.path) + "\" " + spoiled.problem;
            for (const std::string& text : reported) {
                EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
                if (std::string(spoiled.what).find("sparse") != std::string::npos) {
                    EXPECT_NE(text.find(user.cap), std::string::npos) << text;
                }
            }
            EXPECT_TRUE(nothingRead(asset.get()));
            asset->unload();
        }
    }
}

// The pictures' headers are read when the entries are made: entries naming a
// huge picture past the game's budget are refused before a single pixel is
// decoded. A sampler's picture is decoded as its entry is made, so it is
// weighed first too. The refused entries name a header alone, whose decode
// would fail aloud.
TEST_F(BadAssetFileTest, PicturesThatWouldPassTheBudgetAreRefusedByTheirHeadersUndecoded) {
    scenarios.push_back(emptyScenario(folders));
    const PngHeader small{64, 64};
    folders.write("assets/textures/small.png", pngFile(small, deflated(blankImageData(small))));
    // A header and the start of its data: a picture's header is read up to its data.
    folders.write("assets/textures/big.png", pngFile({4096, 4096}, deflatedZeros(4096)));
    folders.write("assets/textures/small.def", R"({"t": "small.png"})");
    folders.write("assets/textures/big.def", R"({"t": "big.png"})");
    // Kept, and copied to the card with mipmaps.
    const auto held = [](unsigned side) {
        return std::uint64_t{side} * side * 4 + Texture::glBytes(side, side, 4, true) + Texture::glObjectBytes;
    };
    const std::uint64_t each = held(64);
    const orva::Budget& budget = orva::memoryBudget();
    const std::uint64_t before = budget.used();
    const SmallBudget smaller(orva::memoryBudget().limit, before + 2 * each + each / 2);

    for (const std::string type : {"texture", "textureSampler"}) {
        SCOPED_TRACE(type);
        const std::string extension = type == "texture" ? ".png" : ".def";
        std::string entries;
        for (int i = 0; i < 4; ++i) {
            entries += std::string(i > 0 ? ", " : "") + R"({"id": "t)" + std::to_string(i) + R"(", "type": ")" +
                       type + R"(", "generateMipmaps": true, "src": ")" + (i < 2 ? "small" : "big") + extension +
                       "\"}";
        }
        folders.write("assets/scenario.json", R"({"assets": [)" + entries + "]}");
        log.clear();

        scenarios.push_back(std::make_unique<Scenario>("assets/scenario.json"));
        const Scenario& scenario = *scenarios.back();

        Texts expected;
        for (int i = 2; i < 4; ++i) {
            expected.push_back(R"(Asset "t)" + std::to_string(i) + "\" (" + type +
                               R"() in "assets/scenario.json": its picture "assets/textures/big.png" would hold 149 MB, )"
                               "bringing what the game's assets hold to " +
                               budget.pastLimitText(before + 2 * each + held(4096)) + ", past the " +
                               budget.amountText(budget.limit) +
                               " they may hold; the entry was refused. Use fewer or smaller pictures.");
        }
        EXPECT_EQ(errors(), expected);
        ASSERT_EQ(scenario.assets.at(type).size(), 2u);
        EXPECT_EQ(budget.used(), before + 2 * each);
        scenarios.pop_back();
        EXPECT_EQ(budget.used(), before) << "a scenario's deletion gives back what its entries held";
    }
}

// A picture's own faults are the picture's, not the budget's: a side past the
// cap, or a file too short for the pixels its header declares, is refused at
// the entry naming the file and its size, with nothing charged, whether a
// texture names it or a sampler's definition.
TEST_F(BadAssetFileTest, APictureTooLargeOrTooShortForItsHeaderIsRefusedAsItselfBeforeAnyBudget) {
    scenarios.push_back(emptyScenario(folders));
    folders.write("assets/textures/huge.png", pngFile({16000, 16000}, deflatedZeros(4096)));
    // A BMP header of 54 bytes declaring 4096 x 4096 at 24 bits, and no pixels.
    const std::string bmp = bmpHeader(4096, 4096);
    ASSERT_EQ(bmp.size(), 54u);
    folders.write("assets/textures/short.bmp", bmp);
    folders.write("assets/textures/huge.def", R"({"t": "huge.png"})");
    folders.write("assets/textures/short.def", R"({"t": "short.bmp"})");
    const orva::Budget& budget = orva::memoryBudget();
    const std::uint64_t before = budget.used();

    const struct {
        const char* type;
        const char* src;
        const char* picture;
        const char* problem;
    } cases[] = {
        {"texture", "huge.png", "huge.png", "it is 16000 x 16000 pixels, more than the 4096 x 4096"},
        {"texture", "short.bmp", "short.bmp", "it is 4096 x 4096 pixels, which take at least"},
        {"textureSampler", "huge.def", "huge.png", "it is 16000 x 16000 pixels, more than the 4096 x 4096"},
        {"textureSampler", "short.def", "short.bmp", "it is 4096 x 4096 pixels, which take at least"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.src);
        folders.write("assets/scenario.json", std::string(R"({"assets": [{"id": "p", "type": ")") + c.type +
                                                  R"(", "src": ")" + c.src + R"("}]})");
        log.clear();
        scenarios.push_back(std::make_unique<Scenario>("assets/scenario.json"));

        const Texts reported = errors();
        ASSERT_EQ(reported.size(), 1u);
        const std::string named = std::string(R"(Asset "p" ()") + c.type + R"() in "assets/scenario.json": )" +
                                  "Texture \"assets/textures/" + c.picture + "\" could not be loaded: ";
        EXPECT_EQ(reported[0].substr(0, named.size()), named) << reported[0];
        EXPECT_NE(reported[0].find(c.problem), std::string::npos) << reported[0];
        EXPECT_EQ(reported[0].find("budget"), std::string::npos) << reported[0];
        EXPECT_EQ(budget.used(), before);
        scenarios.pop_back();
    }
}

// Sounds are decoded, font files read whole and OBJ files parsed as their
// entries are made, so their budgets are weighed first: entries naming one file
// again and again decode, read or parse it only while it fits. A sound past its
// budget plays silent with a warning, like one that cannot be decoded; a font's
// or a mesh's entry is refused, like a picture's. The budgets are made small
// here, and so is the bomb.
TEST_F(BadAssetFileTest, AScenarioWhoseSoundsFontsOrMeshesWouldPassTheirBudgetDecodesNothingPastIt) {
    // The defaults are made first, on the game's own budgets.
    scenarios.push_back(emptyScenario(folders));
    writeSoundFile("assets/audio/blip.wav", 1, 44100, ramp(1000));
    // Its header claims more than a file may hold, so only the decode can tell its length.
    writeSoundFile("assets/audio/long.flac", 1, 44100, sines(300000, 1), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    setFlacLength("assets/audio/long.flac", 500000000);
    const std::uint64_t face = std::filesystem::file_size("assets/engine basics/OpenSans-Regular.ttf");
    folders.write("assets/meshes/triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // In memory and on the card, and the mesh's objects.
    const std::uint64_t triangle = 2 * (3 * sizeof(Vertex) + 3 * sizeof(std::uint32_t)) + MeshInterface::objectBytes;

    const auto framesDecoded = [] { return decoderCalls::framesDecoded(); };
    const auto facesMade = [] { return static_cast<long long>(decoderCalls::facesMade()); };
    const auto objFilesParsed = [] { return static_cast<long long>(decoderCalls::objFilesParsed()); };
    const orva::Budget& budget = orva::memoryBudget();
    const std::uint64_t before = budget.used();
    // Each sample is held twice: decoded, and in OpenAL's copy.
    const std::uint64_t blip = 1000 * 2 * 2;
    const std::uint64_t longSound = 300000 * 2 * 2;
    const auto past = [&budget](std::uint64_t own, std::uint64_t total, const std::string& outcome) {
        return "would hold " + budget.amountText(own) + ", bringing what the game's assets hold to " +
               budget.pastLimitText(total) + ", past the " + budget.amountText(budget.limit) + " they may hold; " +
               outcome;
    };
    const std::string silent = "it plays silent. Use fewer or shorter sounds.";
    const std::string refused = "the entry was refused. Use fewer ";
    const struct {
        const char* what;
        const char* type;
        std::string keys; // the entry's, but its id and type
        std::uint64_t smallBudget; // above what the defaults hold
        int entries;
        int fit;
        std::uint64_t each;
        long long (*work)();
        long long mostWork; // of the decoder while the scenario is read
        Log::Level level;
        bool refusedStay;   // filed, holding nothing
        // After the entry's name, from the first refused on; made while the small budget holds.
        std::function<std::string()> message;
    } cases[] = {
        {"a sound", "audio", R"("src": "blip.wav")", 5 * blip / 2, 4, 2, blip, framesDecoded, 2 * 1000,
         Log::Level::Warning, true,
         [&] { return R"(its sound "assets/audio/blip.wav" )" + past(blip, before + 3 * blip, silent); }},
        {"a streamed sound, which holds its whole decode too", "audio", R"("src": "blip.wav", "stream": true)",
         5 * blip / 2, 4, 2, blip, framesDecoded, 2 * 1000, Log::Level::Warning, true,
         [&] { return R"(its sound "assets/audio/blip.wav" )" + past(blip, before + 3 * blip, silent); }},
        // Each entry past the budget stops within its allowance of 50,000
        // samples; the decoder works in chunks, so less than half the file.
        {"a sound whose header gives no length to go by", "audio", R"("src": "long.flac")", longSound + 200000, 3, 1,
         longSound, framesDecoded, 300000 + 2 * 150000, Log::Level::Warning, true,
         [&] {
             return R"(its sound "assets/audio/long.flac" would hold more than the 200000 bytes left of the )" +
                    budget.amountText(budget.limit) + " the game's assets may hold; " + silent;
         }},
        {"a font", "font", R"("src": "../engine basics/OpenSans-Regular.ttf")", 5 * face / 2, 4, 2, face, facesMade,
         2, Log::Level::Error, false,
         [&] {
             return R"(its font file "assets/fonts/../engine basics/OpenSans-Regular.ttf" )" +
                    past(face, before + 3 * face, refused + "font entries or smaller font files.");
         }},
        {"a mesh", "mesh", R"("src": "triangle.obj")", 5 * triangle / 2, 4, 2, triangle, objFilesParsed, 2,
         Log::Level::Error, false,
         [&] {
             return R"(its meshes "assets/meshes/triangle.obj" )" +
                    past(triangle, before + 3 * triangle, refused + "or smaller meshes.");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string entries;
        for (int i = 0; i < c.entries; ++i) {
            entries += std::string(i > 0 ? ", " : "") + R"({"id": "e)" + std::to_string(i) + R"(", "type": ")" +
                       c.type + R"(", )" + c.keys + "}";
        }
        folders.write("assets/scenario.json", R"({"assets": [)" + entries + "]}");
        const SmallBudget smaller(orva::memoryBudget().limit, before + c.smallBudget);
        log.clear();
        const long long workBefore = c.work();

        scenarios.push_back(std::make_unique<Scenario>("assets/scenario.json"));
        const Scenario& scenario = *scenarios.back();

        EXPECT_LE(c.work() - workBefore, c.mostWork);
        Texts expected;
        for (int i = c.fit; i < c.entries; ++i) {
            expected.push_back("Asset \"e" + std::to_string(i) + "\" (" + c.type + ") in \"assets/scenario.json\": " +
                               c.message());
        }
        EXPECT_EQ(log.texts(c.level), expected);
        EXPECT_EQ(log.texts(c.level == Log::Level::Error ? Log::Level::Warning : Log::Level::Error), Texts{});
        EXPECT_EQ(budget.used() - before, c.fit * c.each);
        const auto& filed = scenario.assets.begin()->second;
        ASSERT_EQ(filed.size(), static_cast<std::size_t>(c.refusedStay ? c.entries : c.fit));
        for (const auto& entry : filed) {
            EXPECT_EQ(nothingRead(entry.second), entry.first >= "e" + std::to_string(c.fit)) << entry.first;
        }
        scenarios.pop_back();
        EXPECT_EQ(budget.used(), before);
    }
}

// ---- OBJ meshes: every refusal ends the program naming the file ----

TEST(BadObjFileDeathTest, ANonFiniteCoordinateIsRefusedNamingTheFileAndTheLine) {
    const std::string path = "assets/meshes/bad.obj";
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"an infinite position", "v 0 0 0\nv 1e39 0 0\nv 0 1 0\nf 1 2 3\n", ", line 2: \"1e39\" is not a finite number"},
        {"a negative one", "v 0 0 0\nv 1 -1e39 0\nv 0 1 0\nf 1 2 3\n", ", line 2: \"-1e39\" is not a finite number"},
        {"beyond a double too", triangle + "v 1e400 0 0\nf 1 2 3\n", ", line 4: \"1e400\" is not a finite number"},
        {"a NaN, spelled out", triangle + "v nan 0 0\nf 1 2 3\n", ", line 4: \"nan\" is not a finite number"},
        {"an infinity, spelled out", "v inf 0 0\n" + triangle + "f 2 3 4\n",
         ", line 1: \"inf\" is not a finite number"},
        {"an infinite normal", triangle + "vn 0 0 1e39\nf 1//1 2//1 3//1\n", ", line 4: \"1e39\" is not a finite number"},
        {"a NaN texture coordinate", triangle + "vt 0 NaN\nf 1/1 2/1 3/1\n", ", line 4: \"NaN\" is not a finite number"},
        {"an infinite weight", "v 0 0 0 inf\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", ", line 1: \"inf\" is not a finite number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ScratchDir scratch;
                scratch.write(path, c.text);
                orva::loadMeshesFromObj(path, false);
            },
            testing::ExitedWithCode(1),
            testing::EndsWith("OBJ file \"" + path + "\"" + c.message + "; correct the file.\n"));
    }
}

// What one file may make is bounded, so the reader's work and memory follow
// the file's size; each bomb is made small here, just past its bound.
TEST(BadObjFileDeathTest, AnObjPastWhatOneFileMayMakeIsRefusedBeforeTheReaderRuns) {
    const std::string path = "assets/meshes/bad.obj";
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const auto repeated = [](const std::string& text, std::size_t times) {
        std::string all;
        all.reserve(text.size() * times);
        for (std::size_t i = 0; i < times; ++i) {
            all += text;
        }
        return all;
    };
    const struct {
        const char* what;
        std::string text;
        std::string message; // after the file's name
    } cases[] = {
        {"a face of one corner too many", triangle + "f" + repeated(" 1", orva::maxFaceCorners + 1) + "\n",
         ", line 4: a face of 65 corners, more than the 64 a face may have; split it into smaller faces."},
        {"a face of 100,000 corners", triangle + "f" + repeated(" 1 2 3", 33334) + " 1\n",
         ", line 4: a face of 100,003 corners, more than the 64 a face may have; split it into smaller faces."},
        {"an index past what an int holds", triangle + "f 99999999999999999999 2 3\n",
         ", line 4: the index \"99999999999999999999\" is larger than an index can be; correct the file."},
        {"a relative one", triangle + "f 1 2 -2147483649\n",
         ", line 4: the index \"-2147483649\" is larger than an index can be; correct the file."},
        {"a normal's index", triangle + "vn 0 0 1\nf 1//1 2//4294967297 3//1\n",
         ", line 5: the index \"4294967297\" is larger than an index can be; correct the file."},
        {"a line's index", triangle + "l 1 3000000000\n",
         ", line 4: the index \"3000000000\" is larger than an index can be; correct the file."},
        {"one corner more than a file may have", triangle + repeated("f 1 2 3\n", orva::maxObjCorners / 3) + "f 1 2\n",
         " has more than 1,000,000 corners of faces, lines and points; it was not read."},
        {"one shape more than a file may have", triangle + repeated("o shape\nf 1 2 3\n", orva::maxObjShapes + 1),
         " has more than 1,024 shapes; it was not read."},
        {"one position more than a file may have", repeated("v 0 0 0\n", orva::maxObjValues + 1) + "f 1 2 3\n",
         " has more than 1,000,000 positions, normals and texture coordinates; it was not read."},
        // The reader copies a line several times over, an object's name whole.
        {"an object's name one byte past what a line may hold",
         triangle + "f 1 2 3\no " + std::string(orva::maxObjLineBytes - 1, 'n') + "\n",
         ", line 5: a line of 65,537 bytes, more than the 65,536 a line may have; correct the file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ScratchDir scratch;
                scratch.write(path, c.text);
                orva::loadMeshesFromObj(path, false);
            },
            testing::ExitedWithCode(1), testing::EndsWith("OBJ file \"" + path + "\"" + c.message + "\n"));
    }
}

TEST(BadObjFileDeathTest, AnObjThatIsNoFileIsRefusedUnread) {
    // One kind of file that is no file shows the wiring; BadFileTest has them all.
    const SpoiledFile& pipe = spoiledFile("a pipe");
    const std::string path = "assets/meshes/bad.obj";
    EXPECT_EXIT(
        {
            ScratchDir scratch;
            std::filesystem::create_directories("assets/meshes");
            pipe.make(path);
            orva::loadMeshesFromObj(path, false);
        },
        testing::ExitedWithCode(1), testing::EndsWith("OBJ file \"" + path + "\" " + pipe.problem + "\n"));
}

// Materials are not used, but the reader opens the files an OBJ names: a pipe
// there must not hold the game up.
using BadObjMaterialTest = GLContextTest;

TEST_F(BadObjMaterialTest, AMaterialFileThatIsNoFileIsPassedOverWithAWarning) {
    ScratchDir scratch;
    LogCapture log;
    makeFifo("red.mtl");
    scratch.write("assets/meshes/m.obj", "mtllib red.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const auto start = std::chrono::steady_clock::now();
    std::vector<TriMesh*> meshes = orva::loadMeshesFromObj("assets/meshes/m.obj", false);
    EXPECT_LT(secondsSince(start), 5.0);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->indices.size(), 3u);
    for (TriMesh* mesh : meshes) {
        delete mesh;
    }
    const Texts warnings = log.texts(Log::Level::Warning);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0], "OBJ file \"assets/meshes/m.obj\": Material file [ red.mtl ] is a pipe, not a regular "
                           "file; it was not read.");
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
}
