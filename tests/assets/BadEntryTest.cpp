#include "AssetFolders.h"
#include "GLContext.h"
#include "LogCapture.h"

#include "assets/AssetFont.h"
#include "assets/Scenario.h"
#include "audio/NodeOpenAL.h"
#include "core/Configuration.h"
#include "core/Platform.h"
#include "rendering/Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

const std::string refused = "; the file is refused. ";

} // namespace

// A scenario file of one entry, read as the game reads its own, in the game's
// folders with a GL context, FreeType and the audio device.
class BadEntryTest : public GLContextTest {
protected:
    AssetFolders folders;
    LogCapture log;

    void SetUp() override {
        GLContextTest::SetUp();
        ASSERT_EQ(FT_Init_FreeType(&orva::freeTypeLibrary), 0);
        orva::config.generateMipmapsDefault = false;
        orva::config.scaleModeMagDefault = GL_NEAREST;
        orva::config.scaleModeMinDefault = GL_NEAREST;
    }

    void TearDown() override {
        Scenario::destructDefaultAssets();
        FT_Done_FreeType(orva::freeTypeLibrary);
        orva::freeTypeLibrary = nullptr;
        orva::closeDevice();
        GLContextTest::TearDown();
    }

    // The errors of reading "assets/bad.json" holding the entry alone; the
    // scenario is loaded, unloaded and deleted, which must not fail either.
    Texts errorsReading(const std::string& entry) {
        folders.write("assets/bad.json", "{\"assets\": [" + entry + "]}");
        log.clear();
        auto scenario = std::make_unique<Scenario>("assets/bad.json");
        Texts errors = log.texts(Log::Level::Error);
        scenario->load();
        scenario->unload();
        return errors;
    }
};

TEST_F(BadEntryTest, AValueOfTheWrongKindRefusesTheFileNamingTheAssetTheKeyAndTheDefault) {
    // Where errors do not end the program the default stands in; they do in
    // the game, so every message says that the file is refused.
    struct Case {
        const char* entry;
        std::string error;
    };
    const std::string fix = "Fix the value, or remove the key for the default ";
    const std::vector<Case> cases = {
        {R"({"id": "t", "type": "texture", "nineSliced": "yes"})",
         R"(Asset "t" (texture) in "assets/bad.json": "nineSliced" must be true or false, not "yes")" + refused +
             fix + "false."},
        {R"({"id": "t", "type": "texture", "src": {"file": "a.png"}})",
         R"(Asset "t" (texture) in "assets/bad.json": "src" must be a string, not an object)" + refused + fix +
             "\"NO_TEXTURE\"."},
        {R"({"id": "t", "type": "textureSampler", "generateMipmaps": [true]})",
         R"(Asset "t" (textureSampler) in "assets/bad.json": "generateMipmaps" must be true or false, not a list)" +
             refused + fix + "false."},
        {R"({"id": "a", "type": "audio", "stream": "no"})",
         R"(Asset "a" (audio) in "assets/bad.json": "stream" must be true or false, not "no")" + refused + fix +
             "false."},
        {R"({"id": "a", "type": "audio", "category": ["music"]})",
         R"(Asset "a" (audio) in "assets/bad.json": "category" must be a string, not a list)" + refused + fix +
             "\"other\"."},
        {R"({"id": "f", "type": "font", "antiAliased": "yes"})",
         R"(Asset "f" (font) in "assets/bad.json": "antiAliased" must be true or false, not "yes")" + refused + fix +
             "false."},
        {R"({"id": "f", "type": "font", "size": {"px": 12}})",
         R"(Asset "f" (font) in "assets/bad.json": "size" must be a string, not an object)" + refused + fix +
             "\"5%\"."},
        {R"({"id": "m", "type": "mesh", "src": [1]})",
         R"(Asset "m" (mesh) in "assets/bad.json": "src" must be a string, not a list)" + refused + fix +
             "\"NO_MESH\"."},
        {R"({"id": "c", "type": "conversation", "dialogue": 5})",
         R"(Conversation "c" in "assets/bad.json": "dialogue" must be a list, not 5)" + refused +
             "Fix the value, or remove the key for none."},
        {R"({"id": ["t"], "type": "texture", "src": "../engine basics/img_zarnel.jpg"})",
         R"(Asset entry in "assets/bad.json": "id" must be a string, not a list)" + refused + fix + "\"NO_ID\"."},
        {R"(7)", R"(Scenario "assets/bad.json": "assets"[0] must be an object, not 7)" + refused +
                     "Fix the entry or remove it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(errorsReading(c.entry), Texts{c.error});
    }
}

TEST_F(BadEntryTest, AFontSizeOfZeroNegativeOrHugeRefusesTheFileNamingTheAsset) {
    const std::string range = "a size from 1px to 500px, 1pt to 375pt or 0.5% to 50%";
    for (const char* size : {"0px", "-12px", "0.5px", "501px", "1e9px", "0pt", "-3pt", "400pt", "0%", "-5%",
                             "0.4%", "60%", "100%", "nanpx", "infpx", "px", "big"}) {
        SCOPED_TRACE(size);
        const Texts errors = errorsReading(std::string(R"({"id": "FONT", "type": "font", "size": ")") + size +
                                           R"(", "src": "../engine basics/OpenSans-Regular.ttf"})");
        EXPECT_EQ(errors, Texts{R"(Asset "FONT" (font) in "assets/bad.json": "size" must be )" + range + ", not \"" +
                                size + "\"" + refused + "Fix the value, or remove the key for the default \"5%\"."});
    }
    // Every size that shows text keeps its reading, the ends of each range included.
    struct Accepted {
        const char* size;
        float value;
        int unit;
    };
    for (const Accepted& c : {Accepted{"1px", 1.0f, Font::Pixels}, Accepted{"500px", 500.0f, Font::Pixels},
                              Accepted{"12px", 12.0f, Font::Pixels}, Accepted{"1pt", 1.0f, Font::Points},
                              Accepted{"375pt", 375.0f, Font::Points}, Accepted{"123", 1.0f, Font::Points},
                              Accepted{"0.5%", 0.5f, Font::PercentOfWindowHeight},
                              Accepted{"50%", 50.0f, Font::PercentOfWindowHeight},
                              Accepted{"5%", 5.0f, Font::PercentOfWindowHeight}}) {
        SCOPED_TRACE(c.size);
        AssetFont::Size read{};
        ASSERT_TRUE(AssetFont::parseSize(c.size, &read));
        EXPECT_FLOAT_EQ(read.value, c.value);
        EXPECT_EQ(read.unit, c.unit);
        EXPECT_TRUE(AssetFont::sizeInRange(read));
        EXPECT_EQ(errorsReading(std::string(R"({"id": "FONT", "type": "font", "size": ")") + c.size +
                                R"(", "src": "../engine basics/OpenSans-Regular.ttf"})"),
                  Texts{});
    }
}

TEST_F(BadEntryTest, InTheGameAFontSizeOfZeroEndsTheStartWithTheReason) {
    folders.write("assets/bad.json", R"({"assets": [{"id": "FONT", "type": "font", "size": "0px",
                                                     "src": "../engine basics/OpenSans-Regular.ttf"}]})");
    Log::throwOnError = true;
    EXPECT_EXIT(Scenario("assets/bad.json"), testing::ExitedWithCode(1),
                R"(Asset "FONT" \(font\) in "assets/bad\.json": "size" must be .*, not "0px"; the file is refused\.)");
}
