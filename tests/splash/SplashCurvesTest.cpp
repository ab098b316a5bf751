#include "splash/Scene_Splash.h"
#include "splash/Scene_Splash_Engine.h"
#include "splash/Scene_Splash_MarrowKite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Point {
    float progress;
    float expected;
    float tolerance;
};

template <typename Curve>
void expectCurve(const char* name, Curve curve, const std::vector<Point>& points) {
    for (const Point& point : points) {
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(point.progress));
        EXPECT_NEAR(curve(point.progress), point.expected, point.tolerance);
    }
}

} // namespace

TEST(SplashCurves, BaseFadeRisesOverTheFirstTenthAndFallsOverTheLast) {
    expectCurve("fade", Scene_Splash::fadeAlpha,
                {{0.0f, 0.0f, 1e-6f},
                 {0.05f, 0.5f, 1e-6f},
                 {0.1f, 1.0f, 1e-6f},
                 {0.5f, 1.0f, 0.0f},
                 {0.9f, 1.0f, 1e-6f},
                 {0.95f, 0.5f, 1e-6f},
                 {1.0f, 0.0f, 1e-6f}});
}

TEST(SplashCurves, EngineSplashRollsInSettlesAndRollsAway) {
    expectCurve("alpha", Scene_Splash_Engine::alphaAt,
                {{-0.1f, 0.0f, 0.0f},
                 {0.0f, 0.0f, 0.0f},
                 {0.2f, 0.03125f, 1e-6f},
                 {0.4f, 1.0f, 1e-6f},
                 {0.7f, 1.0f, 0.0f},
                 {0.925f, 1.0f, 1e-6f},
                 {0.95f, 0.5625f, 1e-5f},
                 {1.0f, 0.0625f, 1e-5f}});
    // Whole rows show the picture in place: -50 and 0 look the same.
    expectCurve("roll", Scene_Splash_Engine::rollAt,
                {{0.0f, 0.0f, 1e-6f},
                 {0.2f, -35.185f, 1e-3f},
                 {0.6f, -50.0f, 1e-5f},
                 {0.65f, -50.0f, 1e-5f},
                 {0.7f, -50.0f, 1e-5f},
                 {0.7001f, 0.0f, 0.0f},
                 {0.8f, 0.0f, 0.0f},
                 {0.9f, -25.0f * 0.4f * 0.4f * 0.4f * 0.4f * 0.4f, 1e-5f},
                 {1.0f, -8.192f, 1e-4f}});
}

TEST(SplashCurves, MakerSplashSpringsInAndSlidesOut) {
    expectCurve("slide", Scene_Splash_MarrowKite::slideAt,
                {{-0.1f, -1.0f, 0.0f},
                 {0.0f, -1.0f, 0.0f},
                 {0.1f, 0.395f, 1e-3f},
                 {0.5f, -0.004f, 1e-3f},
                 {0.75f, -0.03125f, 1e-5f},
                 {1.0f, -1.0f, 1e-3f}});
}
