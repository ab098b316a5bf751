#include "assets/AssetFont.h"

#include "assets/AssetSource.h"
#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/Log.h"
#include "rendering/Font.h"

#include <cctype>
#include <cstdlib>

namespace {

const orva::AssetSourceRule fontSource = {"NO_FONT", "assets/fonts/", "assets/engine basics/OpenSans-Regular.ttf",
                                          "Loaded font without a src: Open Sans substitution in effect."};

const char* const defaultSizeText = "5%";
const AssetFont::Size defaultSize = {5.0f, Font::PercentOfWindowHeight};

// Sizes that show text: none vanishes, and none makes glyph bitmaps of
// megabytes. The top in points is 500 pixels at 96 dpi.
struct SizeRange {
    int unit;
    float min;
    float max;
};
const SizeRange sizeRanges[] = {
    {Font::Pixels, 1.0f, 500.0f},
    {Font::Points, 1.0f, 375.0f},
    {Font::PercentOfWindowHeight, 0.5f, 50.0f},
};
const char* const sizeRangeText = "a size from 1px to 500px, 1pt to 375pt or 0.5% to 50%";

} // namespace

AssetFont::AssetFont(Json::Value json, Scenario* scenario) : Asset(json, scenario) {
    const std::string where = describe();
    const std::string file = orva::resolveAssetSource(json, fontSource, where);
    const std::string sizeText = orva::readString(json, "size", defaultSizeText, where);
    Size size = defaultSize;
    if (!parseSize(sizeText, &size) || !sizeInRange(size)) {
        orva::refuseValue(where, "\"size\"", sizeRangeText, Json::Value(sizeText),
                          std::string("Fix the value, or remove the key for the default \"") + defaultSizeText +
                              "\".");
        size = defaultSize;
    }
    // Each entry holds its whole file, so its size is weighed first against
    // what the game's assets may hold. A file that is no regular file is left
    // to the font, which names it.
    const Holding holding{"font file", file,
                          "the entry was refused. Use fewer font entries or smaller font files.", true};
    const orva::CheckedFile checked(file, orva::fontFile);
    if (checked.ok() && !take(share, checked.size(), holding)) {
        return;
    }
    font = new Font(file, size.value, size.unit, false);
    font->antiAliased = orva::readBool(json, "antiAliased", false, where);
    // The file is read again by name: one that grew or shrank meanwhile is
    // charged as it was read, and one that did not load holds nothing.
    const std::uint64_t read = font->faceBytes.size();
    if (!share.set(read)) {
        share.set(0);
        reportPastBudget(share.of(), read, holding);
        delete font;
        font = nullptr;
    }
}

// Outright, whatever the count: holders of the font must not outlive the asset.
AssetFont::~AssetFont() {
    delete font;
}

AssetFont* AssetFont::create(Json::Value json, Scenario* scenario) {
    return new AssetFont(json, scenario);
}

void AssetFont::load() {
    loadHeld(font);
}

void AssetFont::unload() {
    unloadHeld(font);
}

bool AssetFont::sizeInRange(const Size& size) {
    for (const SizeRange& range : sizeRanges) {
        if (range.unit == size.unit) {
            return size.value >= range.min && size.value <= range.max;
        }
    }
    return false;
}

bool AssetFont::parseSize(const std::string& text, Size* size) {
    std::string lower = text;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The unit is cut from the end of the text, wherever its mark was found.
    int unit = Font::Points;
    std::string::size_type unitLength = 2;
    if (lower.find("px") != std::string::npos) {
        unit = Font::Pixels;
    } else if (lower.find('%') != std::string::npos) {
        unit = Font::PercentOfWindowHeight;
        unitLength = 1;
    }
    const std::string number = lower.size() >= unitLength ? lower.substr(0, lower.size() - unitLength) : lower;
    char* end = nullptr;
    const float value = std::strtof(number.c_str(), &end);
    if (end == number.c_str()) {
        return false;
    }
    size->value = value;
    size->unit = unit;
    return true;
}
