#include "GLContext.h"
#include "PixelTexture.h"
#include "TestSplash.h"

#include "audio/OpenAL_SoundSimple.h"
#include "core/Platform.h"
#include "core/Step.h"
#include "core/Transform.h"
#include "rendering/MeshEntity.h"
#include "rendering/OrthographicCamera.h"
#include "splash/Scene_Splash.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A splash of a picture of that size whose few bytes are never read.
Scene_Splash* emptyPictureSplash(Game* game, unsigned pictureWidth, unsigned pictureHeight) {
    auto* sound = new OpenAL_SoundSimple(TOWER_SOURCE_DIR "/assets/engine basics/SCENE.ogg", false, true, "sfx");
    return new Scene_Splash(game, pixelTexture(pictureWidth, pictureHeight, 4, {255, 0, 0, 255}), sound, 10.0f, 0.0f,
                            0.0f, 0.0f);
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// orva::window is the test window unless a case takes it away.
class SplashDegenerateTest : public SplashTest {
protected:
    // The window cleared to green, then the splash drawn over it at full alpha.
    void draw(Scene_Splash* splash) {
        progress(splash, 0.5f);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        render(splash, width, height);
        glFinish();
    }
};

} // namespace

// A picture without pixels on an axis has no proportions: the splash shows
// its background alone, with no scale that is not a number.
TEST_F(SplashDegenerateTest, APictureWithoutPixelsLeavesTheBackgroundAlone) {
    struct Case {
        unsigned pictureWidth, pictureHeight;
    };
    for (const Case c : {Case{4, 0}, Case{0, 4}, Case{0, 0}}) {
        SCOPED_TRACE(std::to_string(c.pictureWidth) + " x " + std::to_string(c.pictureHeight));
        Scene_Splash* splash = emptyPictureSplash(game, c.pictureWidth, c.pictureHeight);
        step.deltaTime = 0.0;
        splash->update(&step); // the start loads the picture
        splash->update(&step);
        EXPECT_EQ(splash->logoAspect, 0.0f);
        EXPECT_TRUE(finite(splash->logo->childTransform->scaleVector));
        draw(splash);
        EXPECT_FALSE(splash->logo->visible);
        const auto middle = pixel(width / 2, height / 2);
        EXPECT_EQ(middle[0], 0);
        EXPECT_EQ(middle[1], 0) << "the black background is drawn";
        delete splash;
    }
}

// A frame buffer of 0 x 0 (a minimised window; here no window at all) gives
// nothing to fit: the camera and the logo keep their last sizes and nothing
// is drawn until the window has pixels again.
TEST_F(SplashDegenerateTest, AnEmptyFrameBufferDrawsNothingAndKeepsTheLastSizes) {
    Scene_Splash* splash = testSplash(game, 2, 1, {255, 0, 0, 255}, 10.0f);
    step.deltaTime = 0.0;
    splash->update(&step);
    splash->update(&step);
    const glm::vec3 scale = splash->logo->childTransform->scaleVector;
    EXPECT_EQ(scale, glm::vec3(64.0f, 32.0f, 1.0f));

    orva::window = nullptr;
    splash->update(&step);
    EXPECT_EQ(splash->camera->right, static_cast<float>(width));
    EXPECT_EQ(splash->camera->top, static_cast<float>(height));
    EXPECT_EQ(splash->logo->childTransform->scaleVector, scale);
    draw(splash);
    EXPECT_EQ(pixel(width / 2, height / 2)[1], 255) << "the window is left as it was";

    orva::window = window;
    splash->update(&step);
    draw(splash);
    const auto middle = pixel(width / 2, height / 2);
    EXPECT_EQ(middle[0], 255);
    EXPECT_EQ(middle[1], 0) << "the logo again";
    delete splash;
}
