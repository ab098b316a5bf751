/*
 * Checks the elastic ease-out curve against a double-precision copy of its formula, and checks
 * rectangle and box corners. The easing tests pin both ends of the time range exactly, compare
 * points in between within a tolerance, and show how negative shaping arguments are replaced by
 * defaults; the geometry test reads corners with y growing upward.
 */
#include "core/Easing.h"
#include "core/Geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The curve worked out in double precision from its definition.
double elastic(double t, double b, double c, double d, double period, double amplitude, double shift) {
    const double u = t / d;
    return amplitude * std::pow(2.0, -10.0 * u) * std::sin((t - shift) * 6.283184 / period) + c + b;
}

TEST(Easing, EndsAreExact) {
    struct Case {
        float b, c, d;
    };
    const std::vector<Case> cases = {{-1.0f, 1.0f, 0.75f}, {0.0f, 1.0f, 1.0f}, {0.1f, 0.2f, 3.0f}, {5.0f, -2.5f, 0.3f}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.b << " " << tc.c << " " << tc.d);
        // Exact equality, not a tolerance: the curve must return b itself at t = 0 and b + c
        // itself at t = d, with default and with explicit shaping arguments alike.
        EXPECT_EQ(orva::easeOutElastic(0.0f, tc.b, tc.c, tc.d), tc.b);
        EXPECT_EQ(orva::easeOutElastic(tc.d, tc.b, tc.c, tc.d), tc.b + tc.c);
        EXPECT_EQ(orva::easeOutElastic(0.0f, tc.b, tc.c, tc.d, 1.2f, -1.0f, 1.02f), tc.b);
        EXPECT_EQ(orva::easeOutElastic(tc.d, tc.b, tc.c, tc.d, 1.2f, -1.0f, 1.02f), tc.b + tc.c);
    }
}

TEST(Easing, SplashCurve) {
    for (float t : {0.01f, 0.05f, 0.2f, 0.375f, 0.5f, 0.7f, 0.74f}) {
        SCOPED_TRACE(t);
        const float value = orva::easeOutElastic(t, -1.0f, 1.0f, 0.75f, 1.2f, -1.0f, 1.02f);
        // The reference uses amplitude 1 though the call passes -1: with c of 1, an amplitude
        // below |c| is replaced by c.
        EXPECT_NEAR(value, elastic(t, -1.0, 1.0, 0.75, 1.2, 1.0, 1.02), 2e-6);
    }
}

TEST(Easing, DefaultsAndAmplitudeRule) {
    struct Case {
        const char* what;
        float t, b, c, d, period, amplitude, shift;
        double expected;
    };
    // The expected values show the defaults: with d of 1 the period is 0.3, and the shift is a
    // quarter of the period, 0.3 / 4 = 0.075 and 0.5 / 4 = 0.125. An amplitude below |c| becomes c
    // with its sign, so 1 against c = -2 gives -2, while 3 is kept.
    const std::vector<Case> cases = {
        {"all defaults", 0.25f, 0.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f, elastic(0.25, 0, 1, 1, 0.3, 1, 0.075)},
        {"default shift from a given period", 0.4f, 2.0f, 3.0f, 2.0f, 0.5f, -1.0f, -1.0f,
         elastic(0.4, 2, 3, 2, 0.5, 3, 0.125)},
        {"amplitude above |c| is kept", 0.3f, 0.0f, 2.0f, 1.0f, -1.0f, 2.5f, -1.0f,
         elastic(0.3, 0, 2, 1, 0.3, 2.5, 0.075)},
        {"amplitude below |c| becomes c", 0.3f, 0.0f, 2.0f, 1.0f, -1.0f, 1.0f, -1.0f,
         elastic(0.3, 0, 2, 1, 0.3, 2, 0.075)},
        {"negative c replaces with c, sign included", 0.3f, 1.0f, -2.0f, 1.0f, -1.0f, 1.0f, -1.0f,
         elastic(0.3, 1, -2, 1, 0.3, -2, 0.075)},
        {"negative c with amplitude above |c|", 0.3f, 1.0f, -2.0f, 1.0f, -1.0f, 3.0f, -1.0f,
         elastic(0.3, 1, -2, 1, 0.3, 3, 0.075)},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        EXPECT_NEAR(orva::easeOutElastic(tc.t, tc.b, tc.c, tc.d, tc.period, tc.amplitude, tc.shift), tc.expected,
                    5e-6);
    }
}

TEST(Geometry, RectangleCornersWithYUp) {
    // Corners put the top at y + height: from (1, 2) with size 3 by 4 the top is 2 + 4 = 6 and the
    // right 1 + 3 = 4; for the box the right is -5 + 10 = 5 and the top -6 + 0.5 = -5.5.
    const orva::Rectangle rect(1.0f, 2.0f, 3.0f, 4.0f);
    const orva::Box box(-5.0f, -6.0f, 7.0f, 10.0f, 0.5f, 2.0f);
    struct Case {
        const char* what;
        orva::Point point;
        float x, y;
    };
    const std::vector<Case> cases = {
        {"top-left", rect.getTopLeft(), 1.0f, 6.0f},
        {"top-right", rect.getTopRight(), 4.0f, 6.0f},
        {"bottom-left", rect.getBottomLeft(), 1.0f, 2.0f},
        {"bottom-right", rect.getBottomRight(), 4.0f, 2.0f},
        {"box top-left", box.getTopLeft(), -5.0f, -5.5f},
        {"box bottom-right", box.getBottomRight(), 5.0f, -6.0f},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        EXPECT_EQ(tc.point.x, tc.x);
        EXPECT_EQ(tc.point.y, tc.y);
    }
}

} // namespace
