#include "ScenarioFolders.h"

#include "assets/AssetFont.h"
#include "assets/Scenario.h"
#include "core/Configuration.h"
#include "rendering/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

const std::string refused = "; the file is refused. ";

// The error refusing "assets/bad.json" for a value of the wrong kind in what
// (an asset, or an entry without a usable id), and the default that would
// stand in were the program to go on.
std::string refusal(const std::string& what, const std::string& problem, const std::string& fallback) {
    return what + " in \"assets/bad.json\": " + problem + refused +
           "Fix the value, or remove the key for the default " + fallback + ".";
}

// A scenario file holding the entry alone.
std::string scenarioOf(const std::string& entry) {
    return "{\"assets\": [" + entry + "]}";
}

// The font "FONT" of the engine's own face at that size.
std::string fontEntry(const std::string& size) {
    return R"({"id": "FONT", "type": "font", "size": ")" + size +
           R"(", "src": "../engine basics/OpenSans-Regular.ttf"})";
}

} // namespace

// A scenario file of one entry, read as the game reads its own, in the game's
// folders with a GL context, FreeType and the audio device.
class BadEntryTest : public ScenarioFolderTest {
protected:
    void SetUp() override {
        ScenarioFolderTest::SetUp();
        orva::config.generateMipmapsDefault = false;
        orva::config.scaleModeMagDefault = GL_NEAREST;
        orva::config.scaleModeMinDefault = GL_NEAREST;
    }

    // The errors of reading "assets/bad.json" holding the entry alone.
    Texts errorsReading(const std::string& entry) {
        return errorsReadingScenario(folders, log, "assets/bad.json", scenarioOf(entry));
    }
};

TEST_F(BadEntryTest, AValueOfTheWrongKindRefusesTheFileNamingTheAssetTheKeyAndTheDefault) {
    // Where errors do not end the program the default stands in; they do in
    // the game, so every message says that the file is refused.
    struct Case {
        const char* entry;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"({"id": "t", "type": "texture", "nineSliced": "yes"})",
         refusal(R"(Asset "t" (texture))", R"("nineSliced" must be true or false, not "yes")", "false")},
        {R"({"id": "t", "type": "texture", "src": {"file": "a.png"}})",
         refusal(R"(Asset "t" (texture))", R"("src" must be a string, not an object)", "\"NO_TEXTURE\"")},
        {R"({"id": "t", "type": "textureSampler", "generateMipmaps": [true]})",
         refusal(R"(Asset "t" (textureSampler))", R"("generateMipmaps" must be true or false, not a list)", "false")},
        {R"({"id": "a", "type": "audio", "stream": "no"})",
         refusal(R"(Asset "a" (audio))", R"("stream" must be true or false, not "no")", "false")},
        {R"({"id": "a", "type": "audio", "category": ["music"]})",
         refusal(R"(Asset "a" (audio))", R"("category" must be a string, not a list)", "\"other\"")},
        {R"({"id": "f", "type": "font", "antiAliased": "yes"})",
         refusal(R"(Asset "f" (font))", R"("antiAliased" must be true or false, not "yes")", "false")},
        {R"({"id": "f", "type": "font", "size": {"px": 12}})",
         refusal(R"(Asset "f" (font))", R"("size" must be a string, not an object)", "\"5%\"")},
        {R"({"id": "m", "type": "mesh", "src": [1]})",
         refusal(R"(Asset "m" (mesh))", R"("src" must be a string, not a list)", "\"NO_MESH\"")},
        {R"({"id": "c", "type": "conversation", "dialogue": 5})",
         R"(Conversation "c" in "assets/bad.json": "dialogue" must be a list, not 5)" + refused +
             "Fix the value, or remove the key for none."},
        {R"({"id": ["t"], "type": "texture", "src": "../engine basics/img_zarnel.jpg"})",
         refusal("Asset entry", R"("id" must be a string, not a list)", "\"NO_ID\"")},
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
        const Texts errors = errorsReading(fontEntry(size));
        EXPECT_EQ(errors, Texts{refusal(R"(Asset "FONT" (font))",
                                        "\"size\" must be " + range + ", not \"" + size + "\"", "\"5%\"")});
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
        EXPECT_EQ(errorsReading(fontEntry(c.size)), Texts{});
    }
}

TEST_F(BadEntryTest, InTheGameAFontSizeOfZeroEndsTheStartWithTheReason) {
    folders.write("assets/bad.json", scenarioOf(fontEntry("0px")));
    Log::throwOnError = true;
    EXPECT_EXIT(Scenario("assets/bad.json"), testing::ExitedWithCode(1),
                R"(Asset "FONT" \(font\) in "assets/bad\.json": "size" must be .*, not "0px"; the file is refused\.)");
}
