#pragma once

#include "assets/Asset.h"
#include "core/Budget.h"

#include <cstdint>
#include <string>

class Font;

// A font at the size the entry gives with its unit ("12px", "5%", "12pt").
class AssetFont : public Asset {
public:
    // Owned; loaded only by the asset's load. Null only when the game's
    // assets had no room for the file, which refused the entry.
    Font* font = nullptr;

    AssetFont(Json::Value json, Scenario* scenario);
    ~AssetFont() override;

    static AssetFont* create(Json::Value json, Scenario* scenario);

    void load() override;
    void unload() override;

    struct Size {
        float value;
        // As Font numbers its units.
        int unit;
    };
    // The size text read as the entry gives it. False when no number is left
    // once the unit is cut off.
    static bool parseSize(const std::string& text, Size* size);
    // Whether text at that size can show: 1 to 500 pixels, 1 to 375 points or
    // 0.5 to 50 percent of the window's height. Any other size refuses the file.
    static bool sizeInRange(const Size& size);

private:
    // The font file it holds.
    orva::BudgetShare share{orva::memoryBudget()};
};
