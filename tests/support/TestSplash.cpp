/*
 * Supports splash-scene tests with a settable fake clock, a factory for a one-colour splash, and a
 * fixture. The fixture points the engine at the test window, makes textures sample nearest, and
 * builds a splashless game with one plain scene. Tests drive a splash by hand through updateBy,
 * progress and render. TearDown deletes the game, then resets the input singletons and the audio
 * device before the GL context goes.
 */
#include "TestSplash.h"

#include "PixelTexture.h"

#include "audio/NodeOpenAL.h"
#include "audio/OpenAL_SoundSimple.h"
#include "core/Configuration.h"
#include "core/Event.h"
#include "core/EventManager.h"
#include "core/Keyboard.h"
#include "core/MatrixStack.h"
#include "core/Mouse.h"
#include "core/Platform.h"
#include "core/Timeout.h"
#include "core/Transform.h"
#include "rendering/RenderOptions.h"
#include "rendering/Scene.h"
#include "splash/Scene_Splash.h"

#include <vector>

double fakeNow = 0.0;

double fakeClock() {
    return fakeNow;
}

Scene_Splash* testSplash(Game* game, unsigned width, unsigned height, std::array<std::uint8_t, 4> colour,
                         float durationSeconds) {
    std::vector<std::uint8_t> pixels;
    // Four bytes per pixel: a 2 x 3 picture gets six copies of the colour, 24 bytes.
    for (unsigned i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), colour.begin(), colour.end());
    }
    auto* sound = new OpenAL_SoundSimple(TOWER_SOURCE_DIR "/assets/engine basics/SCENE.ogg", false, true, "sfx");
    // The splash is made with new and not kept here; deleting it is the caller's part.
    return new Scene_Splash(game, pixelTexture(width, height, 4, pixels), sound, durationSeconds, 0.0f, 0.0f, 0.0f);
}

void SplashTest::SetUp() {
    GLContextTest::SetUp();
    orva::window = window;
    // Nearest sampling keeps each pixel's colour exact, so tests can compare colours directly.
    orva::config.scaleModeMagDefault = GL_NEAREST;
    orva::config.scaleModeMinDefault = GL_NEAREST;
    game = new SplashlessGame("game", nullptr, true);
    first = new Scene(game);
    game->scenes["game"] = first;
    game->currentScene = first;
}

void SplashTest::TearDown() {
    // The game is deleted while the audio device and the GL context are still open.
    delete game;
    Keyboard::getInstance().reset();
    Mouse::getInstance().reset();
    Transform::releaseIndicator();
    orva::closeDevice();
    orva::window = nullptr;
    GLContextTest::TearDown();
}

void SplashTest::updateBy(Scene_Splash* splash, double seconds) {
    // The same step object is reused; only its deltaTime changes between calls.
    step.deltaTime = seconds;
    splash->update(&step);
}

void SplashTest::progress(Scene_Splash* splash, float value) {
    orva::Event e("progress");
    e.setFloatData("progress", value);
    // A "progress" event carrying the value is dispatched on the splash's timeout's own event
    // manager, as the timer's event would be.
    splash->timeout->eventManager->dispatchEvent(&e);
}

void SplashTest::render(Scene_Splash* splash, int w, int h) {
    MatrixStack matrixStack;
    RenderOptions renderOptions;
    // The GL viewport and the render options get the same size, so drawing and layout agree.
    glViewport(0, 0, w, h);
    renderOptions.viewPortWidth = w;
    renderOptions.viewPortHeight = h;
    splash->render(&matrixStack, &renderOptions);
}
