#include "app/Game.h"

#include "assets/ResourceManager.h"
#include "app/Engine.h"
#include "core/Keyboard.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Step.h"
#include "core/Transform.h"
#include "core/MatrixStack.h"
#include "rendering/DrawState.h"
#include "rendering/MeshInterface.h"
#include "rendering/Screenshot.h"
#include "rendering/RenderOptions.h"
#include "rendering/Scene.h"
#include "rendering/Shader.h"
#include "shaders/ComponentShaderBase.h"
#include "splash/Scene_Splash.h"
#include "splash/Scene_Splash_Engine.h"
#include "splash/Scene_Splash_MarrowKite.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <chrono>
#include <thread>

Game::Game(const std::string& sceneKey, Scene* scene, bool isRunning)
    : fpsTime(orva::currentTime()),
      mouse(&Mouse::getInstance()),
      keyboard(&Keyboard::getInstance()),
      isRunning(isRunning),
      currentScene(scene),
      currentSceneKey(sceneKey) {
    scenes[sceneKey] = scene;
}

Game::~Game() {
    for (auto& entry : scenes) {
        delete entry.second;
    }
}

void Game::insertSplashScenes() {
    // The engine's splash first, then the maker's.
    insertSplashScene(new Scene_Splash_Engine(this));
    insertSplashScene(new Scene_Splash_MarrowKite(this));
}

Scene* Game::findScene(const std::string& key) const {
    auto found = scenes.find(key);
    return found != scenes.end() ? found->second : nullptr;
}

void Game::chainSplash(int number, const std::string& nextKey) {
    // Only splash scenes are ever stored under these keys.
    if (Scene* splash = findScene("SCENE_SPLASH" + std::to_string(number))) {
        static_cast<Scene_Splash*>(splash)->nextScene = nextKey;
    }
}

void Game::init() {
    insertSplashScenes();
    if (splashCount != 0) {
        chainSplash(splashCount, currentSceneKey);
        currentSceneKey = "SCENE_SPLASH1";
    }
    currentScene = findScene(currentSceneKey);
}

void Game::insertSplashScene(Scene_Splash* splash) {
    const int previous = splashCount;
    const std::string key = "SCENE_SPLASH" + std::to_string(previous + 1);
    if (scenes.count(key) != 0) {
        // The chain stays as it was; the splash was handed over to be kept, so
        // it goes now (unless it is the very scene under that key).
        if (scenes.at(key) != splash) {
            delete splash;
        }
        Log::error("Scene with name\"" + key + "\" already exists, splash scene could not be inserted.");
        return;
    }
    splashCount = previous + 1;
    if (splashCount > 1) {
        chainSplash(previous, key);
    }
    scenes[key] = splash;
    // The splash scenes sit below the game and reach it through this.
    splash->handOver = [this](const std::string& next) { switchScene(next, true); };
}

void Game::runLoopPass() {
    const double now = orva::currentTime();
    accumulator += now - lastTime;
    lastTime = now;
    // One step at most per pass: a backlog is worked off over the following passes.
    if (accumulator < orva::step.targetFrameDuration) {
        // Rest until the step is due rather than spin; the next pass counts the
        // time slept. Input that arrives meanwhile waits for that step's poll,
        // as it would have while spinning.
        std::this_thread::sleep_for(std::chrono::duration<double>(orva::step.targetFrameDuration - accumulator));
        return;
    }
    accumulator -= orva::step.targetFrameDuration;

    orva::updateStep();
    glfwPollEvents();
    update(&orva::step);

    if (switchingScene) {
        carryOutSwitch();
        return;
    }
    draw(nullptr);
    keyboard->update(&orva::step);
    mouse->update(&orva::step);
    isRunning = orva::window != nullptr && !glfwWindowShouldClose(orva::window);
}

void Game::carryOutSwitch() {
    if (deleteOldScene) {
        delete currentScene;
        scenes.erase(currentSceneKey);
    }
    currentSceneKey = newSceneKey;
    currentScene = findScene(currentSceneKey);
    switchingScene = false;
    newSceneKey = "";
}

void Game::update(Step* step) {
    if (printFPS) {
        countFrame();
    }
    if (orva::hasFocus && currentScene != nullptr) {
        currentScene->update(step);
    }
}

void Game::countFrame() {
    ++frameCount;
    if (orva::currentTime() - fpsTime >= 1.0) {
        Log::info(std::to_string(frameCount) + "FPS");
        frameCount = 0;
        fpsTime += 1.0;
    }
}

void Game::switchScene(const std::string& key, bool deleteOld) {
    deleteOldScene = deleteOld;
    // Deleting the current scene to switch to itself would leave no scene under its key.
    if (deleteOld && key == currentSceneKey) {
        switchingScene = false;
        newSceneKey = "";
        Log::warn("Scene \"" + key + "\" is the current scene and cannot replace itself; switch refused");
        return;
    }
    if (scenes.count(key) != 0) {
        switchingScene = true;
        newSceneKey = key;
        Log::info("newSceneKey: " + key);
    } else {
        switchingScene = false;
        newSceneKey = "";
        Log::warn("Scene \"" + key + "\" does not exist, newSceneKey is now null");
    }
}

void Game::draw(Scene* scene) {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(orva::window, &width, &height);
    if (width <= 0 || height <= 0) {
        Log::warn("Window size 0 -- Draw skipped");
        return;
    }
    if (scene == nullptr) {
        scene = currentScene;
    }
    MatrixStack matrixStack;
    RenderOptions renderOptions;
    glViewport(0, 0, width, height);
    renderOptions.viewPortX = 0;
    renderOptions.viewPortY = 0;
    renderOptions.viewPortWidth = width;
    renderOptions.viewPortHeight = height;
    if (scene != nullptr) {
        // Code outside the draw path may have bound anything since the last frame,
        // and the cleans below send uniforms to whatever program is in use.
        DrawState::reset();
        // Shaders whose uniforms depend only on the pass are brought up to date once a frame.
        for (Shader* shader : Shader::allShaders) {
            if (shader->hasProgram()) {
                DrawState::useProgram(shader->programId);
                renderOptions.shader = shader;
                shader->clean(&matrixStack, &renderOptions, nullptr);
            }
        }
        renderOptions.shader = nullptr;
        scene->render(&matrixStack, &renderOptions);
    }
    Screenshot::writePending();
    glfwSwapBuffers(orva::window);
}

void Game::load() {
    if (Transform::indicatorShader != nullptr && Transform::indicatorMesh != nullptr) {
        Transform::indicatorShader->load();
        Transform::indicatorMesh->load();
        Transform::indicatorMesh->setUpVertexAttributes(Transform::indicatorShader);
    }
    for (auto& entry : scenes) {
        if (entry.second != nullptr) {
            entry.second->load();
        }
    }
    ResourceManager::load();
    NodeLoadable::load();
}

void Game::unload() {
    ResourceManager::unload();
    for (auto& entry : scenes) {
        if (entry.second != nullptr) {
            entry.second->unload();
        }
    }
    if (Transform::indicatorMesh != nullptr) {
        Transform::indicatorMesh->unload();
    }
    if (Transform::indicatorShader != nullptr) {
        Transform::indicatorShader->unload();
    }
    NodeLoadable::unload();
}

void Game::takeScreenshot(int width, int height) {
    Screenshot::request(width, height);
}

ProgrammaticTexture* Game::captureScreenshot(int width, int height) {
    return Screenshot::capture(width, height);
}
