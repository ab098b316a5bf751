/*
 * Drives orva::updateStep with a fake clock, installed through orva::timeSource, and checks the
 * global step it fills. deltaTime is the clock change clamped above to one target frame duration
 * of 1/fps, deltaRatio is deltaTime divided by that duration, and cycles counts the calls. A
 * negative change is kept unclamped and sets reverse, and an fps of zero, below zero or NaN falls
 * back to 60. fakeNow persists between tests, so each fixture test sets it before its first step.
 */
#include "core/Configuration.h"
#include "core/Step.h"

#include <GLFW/glfw3.h>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

double fakeNow = 0.0;

double fakeClock() {
    return fakeNow;
}

class StepTest : public testing::Test {
protected:
    void SetUp() override {
        orva::timeSource = fakeClock;
        orva::config.fps = 60.0;
    }
    void TearDown() override { orva::timeSource = savedSource; }

    // Advances the fake clock and takes one step.
    void stepBy(double seconds) {
        fakeNow += seconds;
        orva::updateStep();
    }

private:
    // Initialised when the fixture is built, before SetUp replaces the source, so TearDown can put
    // the previous clock back.
    orva::TimeSource savedSource = orva::timeSource;
};

TEST_F(StepTest, DeltaIsClampedToOneTargetDuration) {
    struct Case {
        const char* what;
        double advance;
        double deltaTime;
        double ratio;
    };
    const double target = 1.0 / 60.0;
    // Each case advances the clock from where the previous one left it; 10 ms of a 1/60 s target
    // gives 0.010 × 60 = 0.6, and anything at or above the target gives 1.
    const std::vector<Case> cases = {
        {"first step after a long start-up", 5.0, target, 1.0},
        {"25 ms", 0.025, target, 1.0},
        {"10 ms", 0.010, 0.010, 0.6},
        {"exactly one target duration", target, target, 1.0},
        {"a long stall", 3.0, target, 1.0},
        {"no time at all", 0.0, 0.0, 0.0},
    };
    fakeNow = 0.0;
    std::uint64_t cycles = 0;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        stepBy(tc.advance);
        ++cycles;
        EXPECT_NEAR(orva::step.deltaTime, tc.deltaTime, 1e-12);
        EXPECT_NEAR(orva::step.deltaRatio, tc.ratio, 1e-9);
        EXPECT_LE(orva::step.deltaRatio, 1.0);
        EXPECT_EQ(orva::deltaRatio, orva::step.deltaRatio);
        EXPECT_DOUBLE_EQ(orva::step.targetFrameDuration, target);
        EXPECT_EQ(orva::step.time, fakeNow);
        EXPECT_EQ(orva::step.lastTimestamp, fakeNow);
        EXPECT_EQ(orva::lastTimestamp, fakeNow);
        EXPECT_FALSE(orva::step.reverse);
        EXPECT_EQ(orva::step.cycles, cycles);
    }
}

TEST_F(StepTest, ClockGoingBackwardsSetsReverse) {
    fakeNow = 10.0;
    // This first step only records the timestamp; the next one measures -5 ms, which is -0.005 ×
    // 60 = -0.3 of a frame and is not clamped.
    orva::updateStep();
    stepBy(-0.005);
    EXPECT_TRUE(orva::step.reverse);
    EXPECT_NEAR(orva::step.deltaTime, -0.005, 1e-12);
    EXPECT_NEAR(orva::step.deltaRatio, -0.3, 1e-9);
    EXPECT_NEAR(orva::deltaRatio, -0.3, 1e-9);
    EXPECT_EQ(orva::lastTimestamp, fakeNow);

    stepBy(0.005);
    EXPECT_FALSE(orva::step.reverse);
    // Three calls in this test, so the counter must have started from zero here.
    EXPECT_EQ(orva::step.cycles, 3u);
}

TEST_F(StepTest, TargetFollowsTheConfiguredRate) {
    orva::config.fps = 30.0;
    fakeNow = 1.0;
    orva::updateStep();
    stepBy(0.010);
    EXPECT_DOUBLE_EQ(orva::step.targetFrameDuration, 1.0 / 30.0);
    // At 30 fps the same 10 ms is 0.010 × 30 = 0.3 of a frame.
    EXPECT_NEAR(orva::step.deltaRatio, 0.3, 1e-9);
}

TEST_F(StepTest, RateThatCannotDriveTheLoopFallsBackToSixty) {
    for (double fps : {0.0, -30.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(fps);
        orva::config.fps = fps;
        fakeNow = 1.0;
        // Resetting lastTimestamp lets the first step absorb the jump to 1.0 s, so the next step
        // measures exactly 10 ms.
        orva::lastTimestamp = 0.0;
        orva::updateStep();
        stepBy(0.010);
        EXPECT_DOUBLE_EQ(orva::step.targetFrameDuration, 1.0 / 60.0);
        EXPECT_NEAR(orva::step.deltaTime, 0.010, 1e-12);
        EXPECT_NEAR(orva::step.deltaRatio, 0.6, 1e-9);
        EXPECT_TRUE(std::isfinite(orva::deltaRatio));
    }
}

TEST(StepClock, DefaultSourceIsTheGlfwTimer) {
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    glfwSetTime(100.0);
    // With the default source, currentTime reads the GLFW timer just set to 100 s; the one-second
    // bound leaves room for the time the call takes.
    const double now = orva::currentTime();
    EXPECT_GE(now, 100.0);
    EXPECT_LT(now, 101.0);
    glfwTerminate();
}

TEST(StepClock, StartsZeroed) {
    EXPECT_EQ(orva::step.name, "UNNAMED");
    EXPECT_EQ(orva::step.cycles, 0u);
    EXPECT_EQ(orva::step.deltaTime, 0.0);
    EXPECT_EQ(orva::lastTimestamp, 0.0);
    EXPECT_EQ(orva::deltaRatio, 0.0);
}

} // namespace
