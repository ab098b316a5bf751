#pragma once

#include <cstdint>
#include <string>

namespace orva {

// A total held to one limit for the whole process: what the game's assets
// hold, whatever scenario made them. Holders take their share before they
// decode, read or copy anything and give it back when they let it go.
class Budget {
public:
    // What the amounts count in messages ("mesh", "meshes"), or null for bytes.
    const char* unitOfOne;
    const char* unit;
    // Tests make it small; the game never changes it.
    std::uint64_t limit;

    Budget(const char* unitOfOne, const char* unit, std::uint64_t limit)
        : unitOfOne(unitOfOne), unit(unit), limit(limit) {}
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

    std::uint64_t used() const { return total; }
    std::uint64_t left() const { return total < limit ? limit - total : 0; }
    bool fits(std::uint64_t more) const { return more <= left(); }

    // An amount as messages give it: "149 MB", "1 mesh", "1,024 meshes".
    std::string amountText(std::uint64_t amount) const;
    // A total past the limit, never written so that it reads as the limit.
    std::string pastLimitText(std::uint64_t pastLimit) const;
    // Why a holder was refused, for one that would hold `own` and take the
    // total to `total`: "would hold 4 MB, bringing what the game's assets
    // hold to 515 MB, past the 512 MB they may hold".
    std::string refusalFigures(std::uint64_t own, std::uint64_t total) const;

private:
    friend class BudgetShare;
    std::uint64_t total = 0;
};

// A size past a limit, never written so that it reads as the limit: "812 MB",
// but "512.5 MB" or "536,871,912 bytes" past 512 MB.
std::string sizePastText(std::uint64_t pastLimit, std::uint64_t limit);

// What the game's assets hold in memory: decoded pixels and the driver's
// copies of them, decoded samples and OpenAL's copies, font files, and the
// vertices and indices of meshes in memory and on the card.
Budget& memoryBudget();
// What the game's assets make of what takes time and bookkeeping besides its
// bytes: the entries themselves, their GL textures and their meshes.
Budget& entryBudget();
Budget& textureBudget();
Budget& meshBudget();

// One holder's share of a budget, given back when it goes.
class BudgetShare {
public:
    explicit BudgetShare(Budget& budget) : budget(&budget) {}
    ~BudgetShare() { budget->total -= held; }
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;

    std::uint64_t amount() const { return held; }
    const Budget& of() const { return *budget; }
    // Makes the share `amount`: less gives the rest back; more is taken when
    // it fits beside what the others hold, and otherwise nothing changes and
    // the answer is false.
    bool set(std::uint64_t amount);
    // The same, `more` on top of what the share holds.
    bool add(std::uint64_t more);
    // Budget::refusalFigures for a refused set(amount): what the share holds
    // already is counted once, as amount would take its place.
    std::string refusalFigures(std::uint64_t amount) const;

private:
    Budget* budget;
    std::uint64_t held = 0;
};

} // namespace orva
