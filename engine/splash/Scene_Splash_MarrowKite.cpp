#include "splash/Scene_Splash_MarrowKite.h"

#include "audio/OpenAL_SoundSimple.h"
#include "core/Easing.h"
#include "core/EventManager.h"
#include "core/Timeout.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshInterface.h"
#include "rendering/Texture.h"

#include <algorithm>

Scene_Splash_MarrowKite::Scene_Splash_MarrowKite(Game* game)
    : Scene_Splash(game, new Texture("assets/engine basics/splash-marrowkite.png", false, true, true),
                   new OpenAL_SoundSimple("assets/engine basics/Marrow Kite.ogg", false, true, "sfx"), 4.0f, 0.0f,
                   0.0f, 0.0f) {
    // Clamped, so the picture slides in from empty space instead of repeating.
    logo->mesh->wrapMode = GL_CLAMP;
    timeout->eventManager->addEventListener("progress",
                                            [this](orva::Event* e) { setLogoRow(slideAt(progressOf(e))); });
}

float Scene_Splash_MarrowKite::slideAt(float progress) {
    float e = orva::easeOutElastic(std::max(progress, 0.0f), -1.0f, 1.0f, 0.75f, 1.2f, -1.0f, 1.02f);
    if (progress > 0.5f) {
        // Eases out of the frame with a small swing back first.
        const float s = 2.0f * std::max(progress - 0.5f, 0.0f);
        e -= (1.75f * s - 0.75f) * s * s;
    }
    return e;
}
