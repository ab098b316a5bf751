#include "TestSplash.h"

#include "PixelTexture.h"

#include "audio/OpenAL_SoundSimple.h"
#include "splash/Scene_Splash.h"

#include <vector>

Scene_Splash* testSplash(Game* game, unsigned width, unsigned height, std::array<std::uint8_t, 4> colour,
                         float durationSeconds) {
    std::vector<std::uint8_t> pixels;
    for (unsigned i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), colour.begin(), colour.end());
    }
    auto* sound = new OpenAL_SoundSimple(TOWER_SOURCE_DIR "/assets/engine basics/SCENE.ogg", false, true, "sfx");
    return new Scene_Splash(game, pixelTexture(width, height, 4, pixels), sound, durationSeconds, 0.0f, 0.0f, 0.0f);
}
