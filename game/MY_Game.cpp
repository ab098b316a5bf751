#include "MY_Game.h"

#include "MY_ResourceManager.h"
#include "MY_Scene_Main.h"

#include "app/Engine.h"
#include "assets/AssetAudio.h"
#include "assets/Scenario.h"
#include "audio/OpenAL_Sound.h"
#include "audio/OpenAL_Source.h"
#include "core/Platform.h"

#include <AL/al.h>
#include <GLFW/glfw3.h>

namespace {

OpenAL_Sound* music() {
    return MY_ResourceManager::scenario->getAudio("bgm")->sound;
}

// The source's loudness: the sound's own gain under the master and category gains.
void applyGain(OpenAL_Sound* sound) {
    alSourcef(sound->source->sourceId, AL_GAIN,
              sound->gain * OpenAL_Sound::masterGain * OpenAL_Sound::categoryGain[sound->category]);
}

} // namespace

void MY_Game::initializeEngine() {
    orva::minimumWindowSize = {MY_Scene_Main::minimumWindowWidth, MY_Scene_Main::minimumWindowHeight};
    orva::initialize();
}

// The scene is built before the Game part of the object: it only keeps the pointer.
MY_Game::MY_Game() : Game("game", new MY_Scene_Main(this), true) {
    if (GLFWwindow* current = glfwGetCurrentContext()) {
        glfwSetInputMode(current, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    }
    orva::cursorMode = GLFW_CURSOR_HIDDEN;

    OpenAL_Sound* bgm = music();
    bgm->gain = 0.0f;
    applyGain(bgm);
    bgm->play(true);
}

void MY_Game::update(Step* step) {
    OpenAL_Sound* bgm = music();
    if (bgm->gain < 1.0f) {
        bgm->gain += fadeStep;
        applyGain(bgm);
    }
    Game::update(step);
}

void MY_Game::insertSplashScenes() {}
