#include "core/Budget.h"

#include "core/FileUtils.h"

namespace orva {

namespace {

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;

} // namespace

Budget& memoryBudget() {
    // Five times what the shipped game holds. With every file at its stated
    // limit in both scenario files, this, the picture decoder's work on the
    // largest picture (up to some 640 MB while it decodes) and the parsed JSON
    // files keep the game well under 1.5 GB, and what fits decodes in seconds.
    static Budget budget(nullptr, nullptr, 512 * mebibyte);
    return budget;
}

// Each many times what the shipped game makes, and few enough that making and
// loading them all takes seconds.
Budget& entryBudget() {
    static Budget budget("entry", "entries", 4096);
    return budget;
}

Budget& textureBudget() {
    static Budget budget("texture", "textures", 4096);
    return budget;
}

Budget& meshBudget() {
    static Budget budget("mesh", "meshes", 4096);
    return budget;
}

std::string Budget::amountText(std::uint64_t amount) const {
    if (unit == nullptr) {
        return sizeText(amount);
    }
    return countText(amount) + " " + (amount == 1 ? unitOfOne : unit);
}

std::string Budget::pastLimitText(std::uint64_t pastLimit) const {
    return unit != nullptr ? amountText(pastLimit) : sizePastText(pastLimit, limit);
}

std::string Budget::refusalFigures(std::uint64_t own, std::uint64_t total) const {
    return "would hold " + amountText(own) + ", bringing what the game's assets hold to " + pastLimitText(total) +
           ", past the " + amountText(limit) + " they may hold";
}

std::string sizePastText(std::uint64_t pastLimit, std::uint64_t limit) {
    const std::string text = sizeText(pastLimit);
    if (text != sizeText(limit)) {
        return text;
    }
    // Tenths of a megabyte, truncated, when they show that it is past.
    const std::uint64_t tenths = pastLimit * 10 / mebibyte;
    if (tenths * mebibyte > limit * 10) {
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
    }
    return countText(pastLimit) + " bytes";
}

bool BudgetShare::set(std::uint64_t amount) {
    if (amount > held && !budget->fits(amount - held)) {
        return false;
    }
    budget->total = budget->total - held + amount;
    held = amount;
    return true;
}

bool BudgetShare::add(std::uint64_t more) {
    return more <= budget->left() && set(held + more);
}

std::string BudgetShare::refusalFigures(std::uint64_t amount) const {
    return budget->refusalFigures(amount, budget->total - held + amount);
}

} // namespace orva
