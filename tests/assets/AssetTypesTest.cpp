/*
 * Checks how each asset type (font, texture, texture sampler, audio) reads its JSON entry, and
 * what it does when the entry is missing, malformed or of the wrong kind. Each test writes its
 * input files (PNG images, sampler definitions, WAV sounds, a copied TrueType font) under the
 * asset folders, then builds the asset from parsed JSON. It then inspects the object the asset
 * holds and the messages captured from the log. The fixture brings up GL and FreeType before any
 * asset is built and tears them down in reverse order, closing the audio device as well. The font
 * size tests need no fixture, since parseSize only reads text.
 */
#include "AssetFolders.h"
#include "GLContext.h"
#include "JsonText.h"
#include "LogCapture.h"
#include "SoundFile.h"

#include "assets/AssetAudio.h"
#include "assets/AssetFont.h"
#include "assets/AssetTexture.h"
#include "assets/AssetTextureSampler.h"
#include "audio/NodeOpenAL.h"
#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_SoundSimple.h"
#include "audio/OpenAL_SoundStream.h"
#include "audio/OpenAL_Source.h"
#include "core/Configuration.h"
#include "app/Engine.h"
#include "core/Log.h"
#include "rendering/Font.h"
#include "rendering/Texture.h"
#include "rendering/TextureSampler.h"
#include "rendering/Texture_NineSliced.h"

#include <json/reader.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The path that texture and sampler assets report when they fall back to the engine's own image;
// the tests compare the held texture's src against it.
const std::string zarnel = "assets/engine basics/img_zarnel.jpg";

// A small RGBA image with distinct bytes, so a wrong file shows in its size.
void writeImage(const std::string& path, int width, int height) {
    // stb_image_write does not create folders, so nested targets such as "assets/textures/sheets"
    // must exist before the write.
    fs::create_directories(fs::path(path).parent_path());
    // Four bytes per pixel, so a 6 by 5 image needs 120 bytes.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 4));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The cast keeps only the low byte, so the pattern wraps every 256 bytes: byte 0 is 1 and
        // byte 1 is 14.
        pixels[i] = static_cast<unsigned char>(i * 13 + 1);
    }
    // stbi_write_png returns 0 on failure; the row stride is width * 4 bytes. ASSERT only leaves
    // this helper, so callers carry on even after a failed write.
    ASSERT_NE(stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4), 0) << path;
}

// Errors come first, then warnings, so tests that compare the whole vector with one expected
// message do not care which level it was logged at, and an empty result means the log stayed
// clean.
std::vector<std::string> errorsAndWarnings(const LogCapture& log) {
    std::vector<std::string> texts = log.texts(Log::Level::Error);
    for (const std::string& warning : log.texts(Log::Level::Warning)) {
        texts.push_back(warning);
    }
    return texts;
}

// The game's folders in a scratch directory, a GL context, FreeType, and the
// audio device (opened by the first sound, closed at the end).
class AssetTypesTest : public GLContextTest {
protected:
    AssetFolders dir;
    // Collects messages by level; tests that loop over cases call clear() so each case counts only
    // its own messages.
    LogCapture log;

    void SetUp() override {
        GLContextTest::SetUp();
        // Font assets open their faces through this library, so it must be set up before any
        // AssetFont is built; FT_Init_FreeType returns 0 on success.
        ASSERT_EQ(FT_Init_FreeType(&orva::freeTypeLibrary), 0);
        // Mipmaps are off unless a test says otherwise; tests that vary the default set it again
        // for each case, before the asset is built.
        orva::config.generateMipmapsDefault = false;
    }

    void TearDown() override {
        // The library handle is reset to null after FT_Done_FreeType so no later test sees a freed
        // handle.
        FT_Done_FreeType(orva::freeTypeLibrary);
        orva::freeTypeLibrary = nullptr;
        // Closes the device opened by the first sound before the GL context goes.
        orva::closeDevice();
        GLContextTest::TearDown();
    }
};

} // namespace

// Upper and lower case units both match, and a leading space before the number is accepted.
TEST(AssetFontSizeTest, SizeTextsGiveTheirNumberAndUnit) {
    struct Case {
        const char* text;
        float value;
        int unit;
    };
    const std::vector<Case> cases = {
        {"12PX", 12.0f, Font::Pixels},
        {"50%", 50.0f, Font::PercentOfWindowHeight},
        {"12pt", 12.0f, Font::Points},
        {"5", 5.0f, Font::Points},
        {"7.5px", 7.5f, Font::Pixels},
        {"5%", 5.0f, Font::PercentOfWindowHeight},
        // The last two characters are always taken for a point unit.
        {"123", 1.0f, Font::Points},
        {"160", 1.0f, Font::Points},
        {"12em", 12.0f, Font::Points},
        // A mark anywhere picks the unit; the end is cut all the same.
        {"12px5", 12.0f, Font::Pixels},
        {"8%x", 8.0f, Font::PercentOfWindowHeight},
        {" 9Pt", 9.0f, Font::Points},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a sentinel that no case expects, so a parse that reports success without
        // writing would fail the checks.
        AssetFont::Size size{-1.0f, -1};
        ASSERT_TRUE(AssetFont::parseSize(c.text, &size));
        EXPECT_FLOAT_EQ(size.value, c.value);
        EXPECT_EQ(size.unit, c.unit);
    }
}

// Each text lacks a number once the unit is cut: "12" loses both digits as its two unit
// characters, and "%" or "big%" leave nothing numeric.
TEST(AssetFontSizeTest, TextsWithoutANumberBeforeTheUnitAreRefused) {
    for (const char* text : {"12", "px", "pt", "abc", "", "%", "big%"}) {
        SCOPED_TRACE(text);
        AssetFont::Size size{-1.0f, -1};
        EXPECT_FALSE(AssetFont::parseSize(text, &size));
        // On refusal the output is left untouched, still holding the sentinel.
        EXPECT_EQ(size.value, -1.0f);
        EXPECT_EQ(size.unit, -1);
    }
}

TEST_F(AssetTypesTest, FontReadsItsEntry) {
    // Relies on the DejaVu font installed at this system path; copy_file throws if it is absent,
    // so the test errors out rather than passing.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "assets/fonts/Sans.ttf");
    AssetFont asset(parseJson(R"({"id": "f", "type": "font", "src": "Sans.ttf", "size": "12PX", "antiAliased": true})"),
                    nullptr);
    EXPECT_TRUE(errorsAndWarnings(log).empty());
    ASSERT_NE(asset.font, nullptr);
    EXPECT_NE(asset.font->face, nullptr);
    EXPECT_FLOAT_EQ(asset.font->size, 12.0f);
    EXPECT_EQ(asset.font->unit, Font::Pixels);
    EXPECT_TRUE(asset.font->antiAliased);
    // The asset keeps ownership of its font, and construction only reads the entry; the face is
    // not yet loaded.
    EXPECT_FALSE(asset.font->autoRelease);
    EXPECT_FALSE(asset.font->loaded);
}

// With no src the asset falls back to a substitute face, a size of 5 percent of window height, and
// no anti-aliasing; exactly one warning is logged.
TEST_F(AssetTypesTest, FontWithoutSrcUsesOpenSansAtFivePercent) {
    AssetFont asset(parseJson(R"({"id": "f", "type": "font"})"), nullptr);
    EXPECT_EQ(errorsAndWarnings(log),
              std::vector<std::string>{"Loaded font without a src: Open Sans substitution in effect."});
    EXPECT_NE(asset.font->face, nullptr);
    EXPECT_FLOAT_EQ(asset.font->size, 5.0f);
    EXPECT_EQ(asset.font->unit, Font::PercentOfWindowHeight);
    EXPECT_FALSE(asset.font->antiAliased);
}

TEST_F(AssetTypesTest, FontSizeWithoutANumberRefusesTheFile) {
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "assets/fonts/Sans.ttf");
    // "12" is refused by parseSize, as shown above, so the error must name the asset by id and
    // type and quote the refused text.
    AssetFont asset(parseJson(R"({"id": "title", "type": "font", "src": "Sans.ttf", "size": "12"})"), nullptr);
    const std::vector<std::string> errors = log.texts(Log::Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(R"(Asset "title" (font))"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(R"("size" must be)"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(R"(not "12"; the file is refused.)"), std::string::npos) << errors[0];
    EXPECT_TRUE(log.texts(Log::Level::Warning).empty());
    // Where errors do not end the program, the default stands in.
    EXPECT_FLOAT_EQ(asset.font->size, 5.0f);
    EXPECT_EQ(asset.font->unit, Font::PercentOfWindowHeight);
}

TEST_F(AssetTypesTest, TextureWithoutSrcWarnsAndUsesZarnel) {
    // A missing src and the "NO_TEXTURE" value take the same path and log the same warning.
    for (const char* text :
         {R"({"id": "t", "type": "texture"})", R"({"id": "t", "type": "texture", "src": "NO_TEXTURE"})"}) {
        SCOPED_TRACE(text);
        // Cleared per case, or the second case would see two copies of the warning.
        log.clear();
        AssetTexture asset(parseJson(text), nullptr);
        EXPECT_EQ(errorsAndWarnings(log),
                  std::vector<std::string>{"Loaded texture without a src: Zarnel substitution in effect."});
        EXPECT_EQ(asset.texture->src, zarnel);
        // Loading the substituted path must succeed, so the engine image has to be reachable from
        // the working directory.
        asset.load();
        EXPECT_TRUE(asset.texture->loaded);
    }
}

TEST_F(AssetTypesTest, TextureReadsItsEntry) {
    struct Case {
        const char* name;
        const char* json;
        bool mipmapsByDefault;
        bool nineSliced;
        bool mipmaps;
    };
    // An explicit "generateMipmaps" overrides the configured default either way; "nineSliced"
    // picks the Texture_NineSliced subclass.
    const std::vector<Case> cases = {
        {"plain, mipmaps as configured (off)", R"({"src": "brick.png"})", false, false, false},
        {"plain, mipmaps as configured (on)", R"({"src": "brick.png"})", true, false, true},
        {"plain, mipmaps asked for", R"({"src": "brick.png", "generateMipmaps": true})", false, false, true},
        {"plain, mipmaps refused", R"({"src": "brick.png", "generateMipmaps": false})", true, false, false},
        {"nine-sliced", R"({"src": "brick.png", "nineSliced": true})", false, true, false},
        {"nine-sliced with mipmaps", R"({"src": "brick.png", "nineSliced": true, "generateMipmaps": true})", false,
         true, true},
    };
    writeImage("assets/textures/brick.png", 6, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before construction, because the asset reads the default when it is built.
        orva::config.generateMipmapsDefault = c.mipmapsByDefault;
        AssetTexture asset(parseJson(c.json), nullptr);
        Texture* texture = asset.texture;
        // The entry's src is relative to the textures folder, so "brick.png" becomes
        // "assets/textures/brick.png".
        EXPECT_EQ(texture->src, "assets/textures/brick.png");
        EXPECT_EQ(dynamic_cast<Texture_NineSliced*>(texture) != nullptr, c.nineSliced);
        EXPECT_EQ(texture->useMipmaps, c.mipmaps);
        // storeData keeps the pixels after loading, which is why data is non-null below.
        EXPECT_TRUE(texture->storeData);
        EXPECT_FALSE(texture->autoRelease);
        EXPECT_FALSE(texture->loaded);

        asset.load();
        EXPECT_TRUE(texture->loaded);
        // 6 by 5 matches the image written for this test.
        EXPECT_EQ(texture->width, 6u);
        EXPECT_EQ(texture->height, 5u);
        EXPECT_NE(texture->data, nullptr);
        EXPECT_TRUE(errorsAndWarnings(log).empty());
    }
}

// Even when another holder has added a reference, deleting the asset removes its texture.
TEST_F(AssetTypesTest, DeletingATextureAssetDeletesItsTextureWhileAMeshStillCountsIt) {
    writeImage("assets/textures/brick.png", 4, 4);
    auto* asset = new AssetTexture(parseJson(R"({"src": "brick.png"})"), nullptr);
    asset->load();
    // Stands in for a mesh holding the texture: the count goes up while the asset still exists.
    asset->texture->incrementReferenceCount();
    // Saved before delete, since the texture object is gone afterwards.
    const GLuint id = asset->texture->textureId;
    ASSERT_EQ(glIsTexture(id), GL_TRUE);
    delete asset;
    // The texture's own destructor frees its GL name; LeakSanitizer sees the object.
    EXPECT_EQ(glIsTexture(id), GL_FALSE);
}

// The asset acts on its held object only when its own loaded flag changes, so calling load twice
// or unload twice does nothing the second time.
TEST_F(AssetTypesTest, LoadAndUnloadActOnlyOnAChangeOfTheAssetsFlag) {
    struct Case {
        const char* name;
        std::function<Asset*()> make;
        std::function<NodeLoadable*(Asset*)> held;
    };
    writeImage("assets/textures/brick.png", 4, 4);
    // The sampler definition names brick.png, which is found beside it in the textures folder.
    dir.write("assets/textures/brick.def", R"({"t": "brick.png", "w": 2, "h": 2})");
    // One channel at 44100 Hz with 300 samples; the audio test below checks that count.
    writeSoundFile("assets/audio/blip.wav", 1, 44100, ramp(300));
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "assets/fonts/Sans.ttf");
    // Each make lambda must pair with the held lambda that casts to the same concrete type, or the
    // static_cast in held is undefined.
    const std::vector<Case> cases = {
        {"texture", [] { return new AssetTexture(parseJson(R"({"src": "brick.png"})"), nullptr); },
         [](Asset* a) { return static_cast<NodeLoadable*>(static_cast<AssetTexture*>(a)->texture); }},
        {"texture sampler", [] { return new AssetTextureSampler(parseJson(R"({"src": "brick.def"})"), nullptr); },
         [](Asset* a) { return static_cast<NodeLoadable*>(static_cast<AssetTextureSampler*>(a)->sampler); }},
        {"audio", [] { return new AssetAudio(parseJson(R"({"src": "blip.wav"})"), nullptr); },
         [](Asset* a) { return static_cast<NodeLoadable*>(static_cast<AssetAudio*>(a)->sound); }},
        {"font", [] { return new AssetFont(parseJson(R"({"src": "Sans.ttf"})"), nullptr); },
         [](Asset* a) { return static_cast<NodeLoadable*>(static_cast<AssetFont*>(a)->font); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Owned per case so the asset, and what it holds, is deleted before the next case starts.
        std::unique_ptr<Asset> asset(c.make());
        NodeLoadable* held = c.held(asset.get());
        ASSERT_NE(held, nullptr);

        // First load: the asset flag and the held object both become loaded.
        asset->load();
        EXPECT_TRUE(asset->loaded);
        EXPECT_TRUE(held->loaded);
        // Already loaded: the asset leaves its object as it is.
        held->unload();
        asset->load();
        EXPECT_FALSE(held->loaded);

        asset->unload();
        EXPECT_FALSE(asset->loaded);
        // Already unloaded: likewise.
        held->load();
        asset->unload();
        EXPECT_TRUE(held->loaded);

        // Both flags are now false, so this load is a real change and loads the held object again.
        held->unload();
        asset->load();
        EXPECT_TRUE(held->loaded);
        EXPECT_TRUE(errorsAndWarnings(log).empty());
    }
}

TEST_F(AssetTypesTest, SamplerReadsItsDefinitionBesideItsImage) {
    struct Case {
        const char* name;
        const char* definition;
        float u;
        float v;
        float w;
        float h;
        std::string image;
    };
    // Absent keys default to 0 for u and v and 256 for w and h. "t" is resolved beside the .def
    // file, hence the sheets folder. Without "t" the engine image is used with no message. A
    // leading // comment is accepted.
    const std::vector<Case> cases = {
        {"only t", R"({"t": "cells.png"})", 0, 0, 256, 256, "assets/textures/sheets/cells.png"},
        {"whole numbers", R"({"u": 1, "v": 2, "w": 3, "h": 4, "t": "cells.png"})", 1, 2, 3, 4,
         "assets/textures/sheets/cells.png"},
        {"fractions", R"({"u": 0.5, "v": 1.25, "w": 2.5, "h": 3.75, "t": "cells.png"})", 0.5f, 1.25f, 2.5f, 3.75f,
         "assets/textures/sheets/cells.png"},
        {"some keys, with a comment", "// one cell\n{\"v\": 8, \"h\": 16, \"t\": \"cells.png\"}", 0, 8, 256, 16,
         "assets/textures/sheets/cells.png"},
        {"no t: the engine's image as it stands", R"({"u": 2})", 2, 0, 256, 256, zarnel},
    };
    writeImage("assets/textures/sheets/cells.png", 8, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The definition file is rewritten for each case at the same path the entry points to.
        dir.write("assets/textures/sheets/cells.def", c.definition);
        AssetTextureSampler asset(parseJson(R"({"id": "s", "type": "textureSampler", "src": "sheets/cells.def"})"),
                                  nullptr);
        ASSERT_NE(asset.sampler, nullptr);
        EXPECT_FLOAT_EQ(asset.sampler->u, c.u);
        EXPECT_FLOAT_EQ(asset.sampler->v, c.v);
        EXPECT_FLOAT_EQ(asset.sampler->width, c.w);
        EXPECT_FLOAT_EQ(asset.sampler->height, c.h);
        EXPECT_EQ(asset.sampler->texture->src, c.image);
        // Loaded at once, though the asset itself waits for its load.
        EXPECT_TRUE(asset.sampler->loaded);
        EXPECT_TRUE(asset.sampler->texture->loaded);
        EXPECT_FALSE(asset.loaded);
        EXPECT_TRUE(errorsAndWarnings(log).empty());
    }
}

// For samplers a missing or "NO_TEXTURE" src gives a single fixed message and a sampler on the
// engine image.
TEST_F(AssetTypesTest, SamplerWithoutSrcWarnsAndUsesTheEngineDefinition) {
    for (const char* text : {R"({"id": "s", "type": "textureSampler"})",
                             R"({"id": "s", "type": "textureSampler", "src": "NO_TEXTURE"})"}) {
        SCOPED_TRACE(text);
        log.clear();
        AssetTextureSampler asset(parseJson(text), nullptr);
        EXPECT_EQ(errorsAndWarnings(log),
                  std::vector<std::string>{"Could not parse texture sampler definition, using zarnel default"});
        ASSERT_NE(asset.sampler, nullptr);
        EXPECT_EQ(asset.sampler->texture->src, zarnel);
        // The fallback texture is loaded during construction, before any load call on the asset.
        EXPECT_TRUE(asset.sampler->texture->loaded);
    }
}

// The sampler's texture is auto-released with one reference, so deleting the asset frees it;
// mipmaps follow the entry or the configured default, as for plain textures.
TEST_F(AssetTypesTest, SamplerTextureGoesWithTheAssetAndMipmapsFollowTheEntry) {
    struct Case {
        const char* name;
        const char* json;
        bool mipmapsByDefault;
        bool mipmaps;
    };
    const std::vector<Case> cases = {
        {"generateMipmaps false", R"({"src": "cells.def", "generateMipmaps": false})", true, false},
        {"generateMipmaps true", R"({"src": "cells.def", "generateMipmaps": true})", false, true},
        {"as configured (off)", R"({"src": "cells.def"})", false, false},
        {"as configured (on)", R"({"src": "cells.def"})", true, true},
    };
    writeImage("assets/textures/cells.png", 4, 4);
    dir.write("assets/textures/cells.def", R"({"t": "cells.png", "w": 2, "h": 2})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orva::config.generateMipmapsDefault = c.mipmapsByDefault;
        auto* asset = new AssetTextureSampler(parseJson(c.json), nullptr);
        ASSERT_NE(asset->sampler, nullptr);
        Texture* texture = asset->sampler->texture;
        EXPECT_EQ(texture->useMipmaps, c.mipmaps);
        EXPECT_TRUE(texture->autoRelease);
        // A single reference: only the sampler counts this texture.
        EXPECT_EQ(texture->referenceCount, 1);
        const GLuint id = texture->textureId;
        ASSERT_EQ(glIsTexture(id), GL_TRUE);
        delete asset;
        // Deleted with the sampler: the GL name is freed and LeakSanitizer finds no texture left.
        EXPECT_EQ(glIsTexture(id), GL_FALSE);
    }
}

TEST_F(AssetTypesTest, SamplerDefinitionThatDoesNotParseIsAnErrorAndLeavesNoSampler) {
    // The closing brace is missing, so the JSON reader fails; column 18 is the position just past
    // the last of the 17 characters.
    dir.write("assets/textures/broken.def", "{\"t\": \"cells.png\"");
    AssetTextureSampler asset(parseJson(R"({"src": "broken.def"})"), nullptr);
    EXPECT_EQ(asset.sampler, nullptr);
    // The message quotes the file path, then the reader's line, column and text.
    EXPECT_EQ(log.texts(Log::Level::Error),
              std::vector<std::string>{"JSON file \"assets/textures/broken.def\" does not parse: line 1, column 18: "
                                       "Missing ',' or '}' in object declaration."});
    EXPECT_TRUE(log.texts(Log::Level::Warning).empty());
    // With no sampler the asset still toggles its own flag on load and unload.
    asset.load();
    EXPECT_TRUE(asset.loaded);
    asset.unload();
    EXPECT_FALSE(asset.loaded);
}

TEST_F(AssetTypesTest, SamplerDefinitionOfTheWrongKindIsAnErrorNamingTheFile) {
    struct Case {
        const char* name;
        const char* definition;
        bool sampler;
        const char* key;
    };
    // A root that is not an object leaves no sampler. A key of the wrong kind still yields a
    // sampler, but the error names that key.
    const std::vector<Case> cases = {
        {"root is an array", R"([{"t": "cells.png"}])", false, nullptr},
        {"root is a number", "12", false, nullptr},
        {"u is a text", R"({"u": "left", "t": "cells.png"})", true, R"("u")"},
        {"h is an object", R"({"h": {}, "t": "cells.png"})", true, R"("h")"},
        {"t is a list", R"({"t": ["cells.png"]})", true, R"("t")"},
    };
    writeImage("assets/textures/cells.png", 4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        dir.write("assets/textures/cells.def", c.definition);
        // Whatever the fault, exactly one error names both the file and the asset's id and type.
        AssetTextureSampler asset(parseJson(R"({"id": "s", "type": "textureSampler", "src": "cells.def"})"), nullptr);
        const std::vector<std::string> errors = log.texts(Log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(R"("assets/textures/cells.def")"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(R"(Asset "s" (textureSampler))"), std::string::npos) << errors[0];
        // Root faults have no key to name, so only key faults check for one.
        if (c.key != nullptr) {
            EXPECT_NE(errors[0].find(c.key), std::string::npos) << errors[0];
        }
        EXPECT_EQ(asset.sampler != nullptr, c.sampler);
    }
}

TEST_F(AssetTypesTest, AudioReadsItsEntry) {
    struct Case {
        const char* name;
        const char* json;
        bool stream;
        bool positional;
        const char* category;
    };
    // Without "stream" the sound is a simple one; without "category" it is "other"; "positional"
    // is copied to the source.
    const std::vector<Case> cases = {
        {"defaults", R"({"src": "blip.wav"})", false, false, "other"},
        {"a stream even of a short file", R"({"src": "blip.wav", "stream": true})", true, false, "other"},
        {"music", R"({"src": "blip.wav", "category": "music"})", false, false, "music"},
        {"positional", R"({"src": "blip.wav", "positional": true})", false, true, "other"},
        {"positional music stream", R"({"src": "blip.wav", "stream": true, "positional": true, "category": "music"})",
         true, true, "music"},
    };
    writeSoundFile("assets/audio/blip.wav", 1, 44100, ramp(300));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetAudio asset(parseJson(c.json), nullptr);
        OpenAL_Sound* sound = asset.sound;
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(dynamic_cast<OpenAL_SoundStream*>(sound) != nullptr, c.stream);
        EXPECT_EQ(dynamic_cast<OpenAL_SoundSimple*>(sound) != nullptr, !c.stream);
        EXPECT_EQ(sound->source->positional, c.positional);
        EXPECT_EQ(sound->category, c.category);
        EXPECT_FALSE(sound->autoRelease);
        // Both kinds report the whole file's 300 samples.
        EXPECT_EQ(sound->source->buffer->sampleCount, 300);
        if (auto* stream = dynamic_cast<OpenAL_SoundStream*>(sound)) {
            // 4410 samples per chunk is a tenth of a second at 44100 Hz, spread over 4 buffers.
            EXPECT_EQ(stream->samplesPerChunk, 4410);
            EXPECT_EQ(stream->numBuffers, 4);
        }
        EXPECT_TRUE(errorsAndWarnings(log).empty());
    }
}

TEST_F(AssetTypesTest, AudioWithoutSrcWarnsAndUsesTheEngineSound) {
    for (const char* text : {R"({"id": "a", "type": "audio"})", R"({"id": "a", "type": "audio", "src": "NO_AUDIO"})"}) {
        SCOPED_TRACE(text);
        log.clear();
        AssetAudio asset(parseJson(text), nullptr);
        EXPECT_EQ(errorsAndWarnings(log),
                  std::vector<std::string>{"Loaded audio without a src: SCENE substitution in effect."});
        // The substituted sound is only checked to hold some samples.
        EXPECT_GT(asset.sound->source->buffer->sampleCount, 0);
    }
}

// A wrong kind of value logs one error naming the asset and key, and the default for that key
// applies. Each lambda builds and destroys its asset in its own scope and checks that default
// itself.
TEST_F(AssetTypesTest, AValueOfTheWrongKindIsAnErrorNamingTheAssetAndTheDefaultApplies) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* asset;
        const char* key;
    };
    writeSoundFile("assets/audio/blip.wav", 1, 44100, ramp(300));
    writeImage("assets/textures/brick.png", 4, 4);
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "assets/fonts/Sans.ttf");
    const std::vector<Case> cases = {
        {"stream as a text",
         [] {
             AssetAudio a(parseJson(R"({"id": "a", "type": "audio", "src": "blip.wav", "stream": "yes"})"), nullptr);
             // "yes" is not a boolean, so stream stays off and the sound is simple.
             EXPECT_NE(dynamic_cast<OpenAL_SoundSimple*>(a.sound), nullptr);
         },
         R"(Asset "a" (audio))", R"("stream")"},
        {"category as a list",
         [] {
             AssetAudio a(parseJson(R"({"id": "a", "type": "audio", "src": "blip.wav", "category": ["sfx"]})"), nullptr);
             EXPECT_EQ(a.sound->category, "other");
         },
         R"(Asset "a" (audio))", R"("category")"},
        {"src as an object",
         [] {
             AssetTexture a(parseJson(R"({"id": "t", "type": "texture", "src": {}})"), nullptr);
             // A src that is not text falls back to the engine image.
             EXPECT_EQ(a.texture->src, zarnel);
         },
         R"(Asset "t" (texture))", R"("src")"},
        {"nineSliced as a text",
         [] {
             AssetTexture a(parseJson(R"({"id": "t", "type": "texture", "src": "brick.png", "nineSliced": "yes"})"),
                            nullptr);
             EXPECT_EQ(dynamic_cast<Texture_NineSliced*>(a.texture), nullptr);
         },
         R"(Asset "t" (texture))", R"("nineSliced")"},
        {"generateMipmaps as a list",
         [] {
             // Only the error is checked here; the sampler still reads cells.def, which is written
             // before the loop runs.
             AssetTextureSampler a(
                 parseJson(R"({"id": "s", "type": "textureSampler", "src": "cells.def", "generateMipmaps": [true]})"),
                 nullptr);
         },
         R"(Asset "s" (textureSampler))", R"("generateMipmaps")"},
        {"size as a list",
         [] {
             AssetFont a(parseJson(R"({"id": "f", "type": "font", "src": "Sans.ttf", "size": ["12px"]})"), nullptr);
             // The size default of 5 percent of window height applies, as for a refused size text.
             EXPECT_FLOAT_EQ(a.font->size, 5.0f);
             EXPECT_EQ(a.font->unit, Font::PercentOfWindowHeight);
         },
         R"(Asset "f" (font))", R"("size")"},
    };
    // Written after the table is built; that is fine, since the lambdas only run inside the loop.
    writeImage("assets/textures/cells.png", 4, 4);
    dir.write("assets/textures/cells.def", R"({"t": "cells.png"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.make();
        // Exactly one error per case, so the defaults are applied without further messages.
        const std::vector<std::string> errors = log.texts(Log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.asset), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.key), std::string::npos) << errors[0];
    }
}
