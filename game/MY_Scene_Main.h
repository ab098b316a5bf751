#pragma once

#include "GameStats.h"
#include "MY_Scene_Base.h"

#include <deque>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

class Floor;
class MeshEntity;
class NodeUI;
class OrthographicCamera;
class RenderSurface;
class Shader;
class StandardFrameBuffer;
class TextArea;
class TextLabelControlled;
class Texture;
class MeshInterface;
class Timeout;

namespace orva {
class Event;
}

// The scene the whole game is played in: the tower of floors on its
// foundation, the water, the boat that sails once a trip, the build panel with
// its stat labels and message log, the tutorial, and every rule of the game.
class MY_Scene_Main : public MY_Scene_Base {
public:
    // The tuning file, looked up again at every use.
    GameStats stats;
    // One reference held on each of the three.
    Shader* renderSurfaceShader;
    RenderSurface* renderSurface;
    StandardFrameBuffer* frameBuffer;
    OrthographicCamera* gameCamera;
    float shakeAmount = 0.0f;
    Timeout* shakeTimeout;
    // Parent of every floor.
    Transform* tower;
    std::string selectedBuilding = "empty";
    // Index into floors.
    unsigned viewedFloor = 0;
    int floorsFlooded = 0;
    int trips = 0;
    // Quarter turn of the camera around the tower, 0 to 3.
    int cameraStep = 0;
    float cameraYaw = 45.0f;
    glm::vec3 backgroundColour{0.0f, 0.0f, 0.0f};
    // Shows the selected building, translucent, in the cell under the mouse.
    MeshEntity* buildCursor;
    TextArea* messageLog;
    // The selected building's name and description.
    TextArea* infoText;
    NodeUI* moneyArrow;
    NodeUI* foodArrow;
    NodeUI* moraleArrow;
    // The turn clock.
    Timeout* tickTimeout;
    int caravanCountdown = 1;
    MeshEntity* boat;
    float food = 0.0f;
    float morale = 0.0f;
    float money = 0.0f;
    float weight = 0.0f;
    float moneyGen = 0.0f;
    float moraleGen = 0.0f;
    float foodGen = 0.0f;
    float foundationHeight = 0.0f;
    // In storeys above the top of the foundation; never decreases.
    float waterLevel = 0.0f;
    MeshEntity* water;
    // One reference held.
    ComponentShaderBase* waterShader;
    float tenants = 0.0f;
    float capacity = 0.0f;
    // Floors above water, lowest first; the tower owns them.
    std::vector<Floor*> floors;
    // Steps of the running turn, run one at a time; owned until run.
    std::deque<Timeout*> turnSteps;
    // The tutorial page; hidden after the third click.
    NodeUI* tutorial;
    // Set by gameOver; the image that restarts the game on a click.
    NodeUI* gameOverImage = nullptr;
    TextArea* summary = nullptr;
    // The summary's frame, holding it; its picture is "summaryPlaque".
    NodeUI* summaryPlaque = nullptr;
    // The game has ended (its picture is up): it ends once, and its clock
    // never runs again.
    bool isOver() const { return gameOverImage != nullptr; }

    explicit MY_Scene_Main(Game* game);
    ~MY_Scene_Main() override;

    float getStat(const std::string& path) const;

    void update(Step* step) override;
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    // Stops the turn clock where it is and hides the build cursor.
    void pause();

    // The turn cycle.
    void tick(orva::Event* e);
    void applyStatChanges(bool add, const std::string& kind);
    void addTenants();
    void moveBoat(float progress);
    // Runs the front queued step once its time is used up.
    void runTurnSteps(Step* step);
    void caravanStep();
    void moneyStep();
    void moraleStep();
    void foodStep();
    void departureStep();

    // Flooding.
    void floodStep();
    void floodFloor();
    void moveWater();
    // Before each frame: the foundation and the decks the water stands above are hidden.
    void hideWhatTheWaterCovers();

    // Player input and the tower.
    glm::ivec3 pickCell();
    // True when a click with the selected building may go into the cell (x, z) of the viewed floor.
    bool canPlace(int x, int z);
    void placeOnClick();
    void placeBuilding(const std::string& type, glm::ivec3 position, bool free);
    void removeBuilding(int x, unsigned floor, int z);
    void addFloor();
    void selectBuilding(const std::string& type);

    // Feedback and the end of a game.
    void showMessage(const std::wstring& line);
    void updateArrows();
    void setViewedFloor(unsigned index);
    // Stops the game when no tenant or no floor is left.
    void checkGameOver();
    void gameOver();
    void restart();
    void shake(float amount);
    // The tutorial's "click": the next page, and the game after the third.
    void nextTutorialPage();

    // The width of the 3-D view right of the panel strip; never below one pixel.
    static int viewWidth(int windowWidth);
    // Keys of the scenes that restarts make: never the same twice in a process.
    static std::string nextSceneKey();

    // Width of the build panel strip, in pixels.
    static constexpr int panelWidth = 256;
    // Height of the build panel, anchored to the bottom; its build buttons are its top row.
    static constexpr int panelHeight = 512;
    // The smallest window that shows the whole panel beside a view of the tower.
    static constexpr int minimumWindowWidth = panelWidth + 384;
    static constexpr int minimumWindowHeight = panelHeight;
    // The summary plaque's border round the summary's lines, in pixels: the
    // top one is less by the room each line leaves above its capitals.
    static constexpr int summaryBorder = 22;
    static constexpr int summaryBorderTop = 16;
    // Seconds between the steps of a turn.
    static constexpr double stepSeconds = 0.25;

private:
    int tutorialPage = 1;
    // Turns the game-over image's clicks on after a second.
    Timeout* gameOverTimeout = nullptr;
    // The wrappers the scene moves: the camera's (height and shake), the
    // water's (its level), the boat's (its trip) and the build cursor's.
    Transform* cameraWrapper;
    Transform* waterWrapper;
    Transform* boatWrapper;
    Transform* cursorWrapper;
    MeshEntity* foundation;

    void buildPanel();
    // Sizes the summary's plaque to the lines its text takes.
    void fitSummaryPlaque();
    void buildButtons(NodeUI* row);
    // The element's background shows image alone, with one reference on it.
    void setImage(NodeUI* element, Texture* image);
    TextLabelControlled* makeLabel(NodeUI* parent, float* target, float min, float max);
    void playWithRandomPitch(const std::string& soundId);
    void playSound(const std::string& soundId);
    void queueStep(double seconds, void (MY_Scene_Main::*step)());
    // An uncounted, self-releasing copy of the asset's first mesh, with the texture when one is named.
    MeshInterface* ownedMeshCopy(const std::string& meshId, const std::string& textureId);
    NodeUI* makeArrow(NodeUI* row);
    // True when the element shows, opaque, over the whole window of that size.
    static bool coversWindow(NodeUI* element, int width, int height);
};
