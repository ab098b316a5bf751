/*
 * Tests the global generator: ranStart seeds its state, ranArray fills a caller's buffer with the
 * next values, and seedRandom and ranArrCycle are the seeded, one-value-per-call entry points
 * built on them. The expectations pin how those layers relate: seedRandom(s) matches ranStart(s)
 * followed by 256 batches of 256, and each ranArrCycle call matches the first value of a fresh
 * batch of 1009.
 */
#include "core/Random.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Random, KnuthSelfTest) {
    // The buffer has 2009 slots so that the second loop's larger batch also fits; only slot 0 of
    // the last batch is compared.
    std::vector<long> a(2009);
    orva::ranStart(310952L);
    for (int m = 0; m < 2010; m++) {
        orva::ranArray(a.data(), 1009);
    }
    EXPECT_EQ(a[0], 995235265);

    // A different batch size walks the same sequence.
    orva::ranStart(310952L);
    for (int m = 0; m < 1010; m++) {
        orva::ranArray(a.data(), 2009);
    }
    EXPECT_EQ(a[0], 995235265);
}

std::vector<long> draws(int count) {
    std::vector<long> values;
    for (int i = 0; i < count; i++) {
        values.push_back(orva::ranArrCycle());
    }
    return values;
}

TEST(Random, SeededSequenceRepeats) {
    orva::seedRandom(0);
    const std::vector<long> first = draws(20);
    orva::seedRandom(0);
    EXPECT_EQ(draws(20), first);

    orva::seedRandom(1);
    EXPECT_NE(draws(20), first);

    for (long v : first) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 1L << 30);
    }
}

TEST(Random, SeedingWarmsTheGeneratorUp) {
    orva::seedRandom(12345);
    const long seeded = orva::ranArrCycle();

    orva::ranStart(12345);
    std::vector<long> buffer(1009);
    orva::ranArray(buffer.data(), 1009);
    // One batch straight after ranStart does not give the seeded draw, so seedRandom discards
    // values before the first draw.
    EXPECT_NE(seeded, buffer[0]);

    orva::ranStart(12345);
    std::vector<long> scratch(256);
    for (int i = 0; i < 256; i++) {
        orva::ranArray(scratch.data(), 256);
    }
    orva::ranArray(buffer.data(), 1009);
    EXPECT_EQ(seeded, buffer[0]);
}

TEST(Random, EveryDrawRegeneratesTheBuffer) {
    orva::seedRandom(7);
    const long first = orva::ranArrCycle();
    const long second = orva::ranArrCycle();

    orva::seedRandom(7);
    std::vector<long> buffer(1009);
    orva::ranArray(buffer.data(), 1009);
    EXPECT_EQ(first, buffer[0]);
    // The second draw is not the next slot of the first batch: each ranArrCycle refills the whole
    // buffer and returns its first value, as the next line shows.
    EXPECT_NE(second, buffer[1]);
    orva::ranArray(buffer.data(), 1009);
    EXPECT_EQ(second, buffer[0]);
}

TEST(Random, UnseededDrawStartsWith314159) {
    const long drawn = orva::ranArrCycle();
    orva::ranStart(314159L);
    std::vector<long> buffer(1009);
    orva::ranArray(buffer.data(), 1009);
    EXPECT_EQ(drawn, buffer[0]);
}

TEST(Random, SeedingIsLogged) {
    struct Case {
        int seed;
        const char* text;
    };
    // -1 is printed as 4294967295, so the seed is logged as an unsigned 32-bit value.
    const std::vector<Case> cases = {
        {0, "Seeded RNG with: 0"},
        {1439000000, "Seeded RNG with: 1439000000"},
        {-1, "Seeded RNG with: 4294967295"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.seed);
        LogCapture log;
        orva::seedRandom(tc.seed);
        EXPECT_EQ(log.texts(Log::Level::Info), std::vector<std::string>{tc.text});
        // Seeding writes exactly one log entry of any level, not just one at Info.
        EXPECT_EQ(log.entries().size(), 1u);
    }
}

} // namespace
