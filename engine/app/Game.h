#pragma once

#include "core/NodeLoadable.h"
#include "core/NodeUpdatable.h"

#include <map>
#include <string>

class Keyboard;
class Mouse;
class Scene;
class Scene_Splash;
class ProgrammaticTexture;

// The application object: owns the named scenes and runs the fixed-step loop,
// one pass at a time.
class Game : public virtual NodeUpdatable, public virtual NodeLoadable {
public:
    double accumulator = 0.0;
    double lastTime = 0.0;
    double fpsTime = 0.0;
    int frameCount = 0;
    int splashCount = 0;
    Mouse* mouse;
    Keyboard* keyboard;
    bool isRunning;
    bool printFPS = true;
    Scene* currentScene;
    std::string currentSceneKey;
    std::map<std::string, Scene*> scenes;
    bool switchingScene = false;
    std::string newSceneKey;
    bool deleteOldScene = false;

    Game(const std::string& sceneKey, Scene* scene, bool isRunning);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() override;

    virtual void insertSplashScenes();
    virtual void draw(Scene* scene = nullptr);

    void init();
    void runLoopPass();
    void update(Step* step) override;
    void switchScene(const std::string& key, bool deleteOldScene);
    // Takes the splash: stored as the next "SCENE_SPLASH" number and chained
    // behind the previous one. When that key is taken, an error; the chain
    // stays as it was and the splash is deleted.
    void insertSplashScene(Scene_Splash* splash);

    void load() override;
    void unload() override;

    // Asks for a screenshot of the next frame drawn; skipped when a file of its
    // name already exists.
    static void takeScreenshot(int width, int height);
    // The current read frame buffer as an unloaded 4-channel texture, bottom row first.
    static ProgrammaticTexture* captureScreenshot(int width, int height);

private:
    // The scene under key, or null when there is none.
    Scene* findScene(const std::string& key) const;
    // Makes the splash numbered number hand over to nextKey.
    void chainSplash(int number, const std::string& nextKey);
    void countFrame();
    void carryOutSwitch();
};
