#pragma once

#include <cstdint>

// Gives a budget the size a test needs while it lives.
class SmallBudget {
public:
    SmallBudget(std::uint64_t& budget, std::uint64_t bytes) : budget(budget), kept(budget) { budget = bytes; }
    ~SmallBudget() { budget = kept; }
    SmallBudget(const SmallBudget&) = delete;
    SmallBudget& operator=(const SmallBudget&) = delete;

private:
    std::uint64_t& budget;
    std::uint64_t kept;
};
