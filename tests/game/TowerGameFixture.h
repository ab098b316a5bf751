#pragma once

#include "LogCapture.h"
#include "ScratchDir.h"

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class MY_Game;
class MY_ResourceManager;
class MY_Scene_Main;
class NodeUI;

// Tuning for scripted games: a short turn, two starting tenants on two floors,
// a caravan every second turn and every per-tenant effect non-zero.
extern const char* const scriptedStats;

// The real game as the entry function builds it, in a scratch copy of the
// game's folder (the shipped assets linked in, the stats file of the test's
// choosing) with a hidden 1280 x 720 window under Xvfb. Steps run the game's
// update without the loop's clock and without polling the X server, so input
// comes only from the test; frames also draw.
class TowerGameTest : public ::testing::Test {
protected:
    // Set before start to change the window's size.
    int windowWidth = 1280;
    int windowHeight = 720;
    // Set false before start for a window below the game's smallest, as a
    // frame drawn in the midst of a resize may see it: the engine starts
    // without the bound the entry function gives it.
    bool gamesSmallestWindow = true;

    ScratchDir folder;
    LogCapture log;
    MY_ResourceManager* resources = nullptr;
    MY_Game* game = nullptr;
    double clock = 0.0;

    // Brings the engine up and builds the game; empty stats text keeps the shipped file.
    void start(const std::string& statsJson = scriptedStats, unsigned seed = 7);
    void TearDown() override;

    MY_Scene_Main* scene() const;

    // One update of the game of the given length; a requested scene switch is
    // carried out as the loop would.
    void step(double seconds = 1.0 / 60.0);
    void steps(int count, double seconds = 1.0 / 60.0);
    // One step, then the frame drawn and left in the window's back buffer.
    void frame(double seconds = 1.0 / 60.0);

    // Left click at window pixels (y from the bottom), held over a few steps.
    void click(double x, double y);
    // The three tutorial clicks, through the interface.
    void finishTutorial();
    // The window pixel over the middle of a cell of the viewed floor.
    glm::vec3 cellOnScreen(int x, int z);
    // Runs the turn clock out and every step it queued.
    void playTurn();
    // Runs the steps already queued, a quarter second per update.
    void runQueuedSteps();

    // The message log, newest line first.
    std::vector<std::wstring> messages() const;
    std::string imageOf(NodeUI* element) const;
    std::array<std::uint8_t, 4> pixel(int x, int y) const;
    std::vector<std::string> warnings() const { return log.texts(Log::Level::Warning); }
    std::vector<std::string> errors() const { return log.texts(Log::Level::Error); }

private:
    bool started = false;
};
