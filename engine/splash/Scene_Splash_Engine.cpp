/*
 * Builds the engine splash with a ten-second timer on black, then replaces the base fade listener
 * with one that sets the texture row and the alpha from its own curves, plus a small random jitter
 * and flicker.
 */
#include "splash/Scene_Splash_Engine.h"

#include "audio/OpenAL_SoundSimple.h"
#include "core/EventManager.h"
#include "core/Timeout.h"
#include "rendering/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

Scene_Splash_Engine::Scene_Splash_Engine(Game* game)
    : Scene_Splash(game, new Texture("assets/engine basics/splash-engine.png", false, true, true),
                   new OpenAL_SoundSimple("assets/engine basics/Quillon 2.ogg", false, true, "sfx"), 10.0f, 0.0f,
                   0.0f, 0.0f) {
    // This splash fades through its own curve instead of the base fade.
    timeout->eventManager->removeLastEventListener("progress");
    timeout->eventManager->addEventListener("progress", [this](orva::Event* e) {
        const float progress = progressOf(e);
        const float flicker = static_cast<float>(std::rand() % 100) / 1000.0f;
        const float jitter = static_cast<float>(std::rand() % 50) / 10000.0f;
        setLogoRow(rollAt(progress) + jitter);
        setAlpha(alphaAt(progress) - flicker);
    });
}

float Scene_Splash_Engine::alphaAt(float progress) {
    if (progress < 0.4f) {
        // A fifth power that reaches 1 at progress 0.4; for example, 0.2 gives 0.5^5 = 0.03125.
        // After that, (u - 1)^2 holds at 1 until 0.925 and is down to 0.0625 at progress 1.
        return std::pow(std::max(progress, 0.0f) / 0.4f, 5.0f);
    }
    const float u = std::max(progress - 0.925f, 0.0f) / 0.1f;
    return (u - 2.0f) * u + 1.0f;
}

float Scene_Splash_Engine::rollAt(float progress) {
    // The texture repeats, so whole rows show the picture in place.
    if (progress <= 0.7f) {
        // Eases from row 0 at progress 0 to row -50 at 0.6. After 0.7 it rolls away from row 0 and
        // reaches -25 * 0.8^5 = -8.192 at progress 1.
        const float s = std::min(progress, 0.6f) / 0.6f - 1.0f;
        return -50.0f * (s * s * s + 1.0f);
    }
    const float q = 4.0f * std::max(progress - 0.8f, 0.0f);
    return -25.0f * std::pow(q, 5.0f);
}
