#include "core/Budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr std::uint64_t budgetMebibyte = std::uint64_t{1} << 20;

// Shares take only what fits beside the others, give back what they drop, and
// give back everything when they go.
TEST(BudgetTest, SharesTakeWhatFitsAndGiveItBack) {
    orva::Budget budget(nullptr, nullptr, 1000);
    auto first = std::make_unique<orva::BudgetShare>(budget);
    orva::BudgetShare second(budget);

    EXPECT_TRUE(first->set(600));
    EXPECT_FALSE(second.set(401)) << "past the limit";
    EXPECT_EQ(second.amount(), 0u);
    EXPECT_TRUE(second.set(400)) << "up to the limit";
    EXPECT_EQ(budget.used(), 1000u);
    EXPECT_EQ(budget.left(), 0u);

    EXPECT_FALSE(first->add(1));
    EXPECT_FALSE(first->add(UINT64_MAX)) << "no wrap-around";
    EXPECT_EQ(first->amount(), 600u);
    EXPECT_TRUE(first->set(100)) << "giving back always succeeds";
    EXPECT_TRUE(second.add(500));
    EXPECT_EQ(budget.used(), 1000u);

    first.reset();
    EXPECT_EQ(budget.used(), 900u);
    // A limit lowered under what is held leaves nothing to take.
    budget.limit = 500;
    EXPECT_EQ(budget.left(), 0u);
    EXPECT_FALSE(second.add(1));
    EXPECT_TRUE(second.set(300));
    EXPECT_EQ(budget.used(), 300u);
}

// A total past the limit is never written so that it reads as the limit.
TEST(BudgetTest, ATotalPastTheLimitNeverReadsAsTheLimit) {
    orva::Budget memory(nullptr, nullptr, 512 * budgetMebibyte);
    orva::Budget meshes("mesh", "meshes", 4096);
    const struct {
        const orva::Budget& budget;
        std::uint64_t total;
        std::string text;
    } cases[] = {
        {memory, 600 * budgetMebibyte, "600 MB"},
        {memory, 512 * budgetMebibyte + budgetMebibyte / 2, "512.5 MB"},
        {memory, 512 * budgetMebibyte + 1000, "536,871,912 bytes"},
        {memory, 2048 * budgetMebibyte, "2.0 GB"},
        {meshes, 4097, "4,097 meshes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(c.budget.pastLimitText(c.total), c.text);
    }
    orva::Budget small(nullptr, nullptr, 5000);
    EXPECT_EQ(small.pastLimitText(5001), "5001 bytes");
    EXPECT_EQ(meshes.amountText(1), "1 mesh");
}

// Exits with 0 when every limit is the one the game promises, and otherwise
// says which is not.
[[noreturn]] void exitByThePromisedLimits() {
    const struct {
        const orva::Budget& budget;
        std::uint64_t limit;
        std::string text;
    } cases[] = {
        {orva::memoryBudget(), 512 * budgetMebibyte, "512 MB"},
        {orva::entryBudget(), 4096, "4,096 entries"},
        {orva::textureBudget(), 4096, "4,096 textures"},
        {orva::meshBudget(), 4096, "4,096 meshes"},
    };
    bool promised = true;
    for (const auto& c : cases) {
        const std::string text = c.budget.amountText(c.budget.limit);
        if (c.budget.limit != c.limit || text != c.text) {
            std::cerr << "the limit is " << c.budget.limit << " (" << text << "), not " << c.limit << " (" << c.text
                      << ")\n";
            promised = false;
        }
    }
    std::exit(promised ? 0 : 1);
}

// The limits the game promises, as a fresh process finds them (the test
// binary run again): every other test sets its limits from the current ones.
TEST(BudgetTest, TheLimitsAreThoseTheGamePromises) {
    EXPECT_EXIT(exitByThePromisedLimits(), testing::ExitedWithCode(0), "");
}

} // namespace
