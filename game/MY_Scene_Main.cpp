/*
 * Runs the main game: a tower of floors on a foundation in rising water, with a build panel down
 * the left of the window. The tick timeout's completion calls tick, which queues one Timeout per
 * turn step in turnSteps; update runs them one after another, moves the water, places buildings on
 * click and checks for game over, while the tick's progress events sail the boat. The running
 * totals (weight, capacity and the money, morale and food rates) are kept by placeBuilding,
 * removeBuilding, floodFloor and applyStatChanges. render draws the 3-D view into a framebuffer
 * beside the panel, shows it through a render surface, then draws the interface.
 */
#include "MY_Scene_Main.h"

#include "AssetBuilding.h"
#include "Building.h"
#include "Floor.h"
#include "GameStats.h"
#include "MY_ResourceManager.h"
#include "ShaderComponentWater.h"
#include "WaterDepthPlane.h"

#include "app/Game.h"
#include "assets/AssetAudio.h"
#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/Scenario.h"
#include "audio/OpenAL_Sound.h"
#include "audio/OpenAL_Source.h"
#include "core/Event.h"
#include "core/Keyboard.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Platform.h"
#include "core/Random.h"
#include "core/Step.h"
#include "core/Timeout.h"
#include "rendering/DrawState.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshInterface.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/Plane.h"
#include "rendering/RenderOptions.h"
#include "rendering/RenderSurface.h"
#include "rendering/Shader.h"
#include "rendering/Sprite.h"
#include "rendering/StandardFrameBuffer.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ComponentShaderText.h"
#include "shaders/ShaderComponentDepthOffset.h"
#include "shaders/ShaderComponentTexture.h"
#include "ui/HorizontalLinearLayout.h"
#include "ui/TextArea.h"
#include "ui/TextLabel.h"
#include "ui/TextLabelControlled.h"
#include "ui/UILayer.h"
#include "ui/VerticalLinearLayout.h"

#include <AL/al.h>
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>
#include <sstream>

namespace {

// The engine generator's numbers lie in [0, 2^30).
constexpr double generatorScale = 1.0 / 1073741824.0;
constexpr int cellsAcross = Floor::size;
// The panel's buttons in this order; each name is also the button's name, part of its icon texture
// id and the building id looked up on click.
const char* const buildingTypes[] = {"support", "balloon", "room", "stairs", "foodcourt", "supplies", "empty"};

// The whole part of v in decimal, without a fraction; "-0" never shows.
std::wstring wholeNumber(float v) {
    // Truncation toward zero: -0.7 gives -0.0, which the long long cast turns into 0, so the text
    // is "0".
    const double whole = std::trunc(static_cast<double>(v));
    // Beyond this a long long cannot hold the value, so it is printed by swprintf instead.
    if (std::fabs(whole) < 9.0e18) {
        return std::to_wstring(static_cast<long long>(whole));
    }
    wchar_t text[64];
    std::swprintf(text, 64, L"%.0f", whole);
    return text;
}

std::wstring plural(long long n, const wchar_t* noun) {
    // The s is added only above 1: 2 floors, 1 floor.
    return std::to_wstring(n) + L" " + noun + (n > 1 ? L"s" : L"");
}

// The cubic ease in and out over b from 0 to 2.
float easeInOut(float b) {
    // Both halves give 0.5 at b = 1 and the curve reaches 1 at b = 2; b = 1.5 gives c = -0.5 and
    // 0.5 × (-0.125 + 2) = 0.9375.
    if (b < 1.0f) {
        return 0.5f * b * b * b;
    }
    const float c = b - 2.0f;
    return 0.5f * (c * c * c + 2.0f);
}

// How many of the thresholds 0.99, 1.99, 2.99, ... lie below level.
int thresholdsBelow(float level) {
    // Also catches NaN. Example: level 2.5 passes 0.99 and 1.99 but not 2.99, so the answer is 2.
    if (!(level > 0.99f)) {
        return 0;
    }
    // A first estimate from ceil, capped so the int cannot overflow; the two loops then move it by
    // one where float rounding lands on the wrong side of a threshold.
    int n = static_cast<int>(std::min(std::ceil(level - 0.99f), 2.0e9f));
    while (n > 0 && !(level > static_cast<float>(n - 1) + 0.99f)) {
        --n;
    }
    while (n < 2000000000 && level > static_cast<float>(n) + 0.99f) {
        ++n;
    }
    return n;
}

bool onRim(int x, int z) {
    // The outer ring of a floor's cells, corners included.
    return x == 0 || x == cellsAcross - 1 || z == 0 || z == cellsAcross - 1;
}

bool inFloor(int x, int z) {
    return x >= 0 && x < cellsAcross && z >= 0 && z < cellsAcross;
}

Texture* texture(const std::string& id) {
    return MY_ResourceManager::scenario->getTexture(id)->texture;
}

OpenAL_Sound* sound(const std::string& id) {
    return MY_ResourceManager::scenario->getAudio(id)->sound;
}

} // namespace

MY_Scene_Main::MY_Scene_Main(Game* game)
    : MY_Scene_Base(game),
      stats("assets/stats.json"),
      renderSurfaceShader(new Shader("assets/RenderSurface_1", false, true)),
      renderSurface(new RenderSurface(renderSurfaceShader)),
      frameBuffer(new StandardFrameBuffer(true)) {
    // The view is shown pixel for pixel: a mipmap filter would only make the
    // surface rebuild the frame's mipmaps at every draw.
    renderSurface->scaleModeMin = GL_NEAREST;
    renderSurface->scaleModeMag = GL_NEAREST;
    // Released with decrementAndDelete in the destructor, once the tree that draws with them is
    // gone.
    renderSurface->incrementReferenceCount();
    renderSurfaceShader->incrementReferenceCount();
    frameBuffer->incrementReferenceCount();

    // A fixed span of 8 units across; update recomputes top and bottom from the view's aspect each
    // frame.
    gameCamera = new OrthographicCamera(-4.0f, 4.0f, -4.0f, 4.0f, -100.0f, 100.0f);
    cameras.push_back(gameCamera);
    cameraWrapper = childTransform->addChild(gameCamera, true);
    activeCamera = gameCamera;
    // update replaces this yaw every frame with the eased cameraYaw; the pitch stays.
    gameCamera->pitch = -45.0f;
    gameCamera->yaw = 45.0f;
    gameCamera->roll = 0.0f;

    // Ends a shake by putting the wrapper back over x = 0, z = 0 at its current height.
    shakeTimeout = new Timeout(0.25, [this](orva::Event*) {
        cameraWrapper->translate(0.0f, cameraWrapper->translationVector.y, 0.0f, false);
    });
    shakeTimeout->eventManager->addEventListener("progress", [this](orva::Event* e) {
        const auto found = e->floatData.find("progress");
        // The shake fades with the timeout: at progress 0.5 and amount 1, each offset is at most
        // 0.5.
        const float k = 1.0f - (found != e->floatData.end() ? found->second : 0.0f);
        // generatorScale maps the draw to [0, 1); doubled less one it lies in [-1, 1).
        const float r1 = static_cast<float>(orva::ranArrCycle() * generatorScale * 2.0 - 1.0);
        const float r2 = static_cast<float>(orva::ranArrCycle() * generatorScale * 2.0 - 1.0);
        cameraWrapper->translate(r2 * k * shakeAmount, cameraWrapper->translationVector.y, r1 * k * shakeAmount,
                                 false);
    });
    // In the tree like the tick and game-over timeouts; the queued turn steps are never added, and
    // runTurnSteps steps them by hand.
    childTransform->addChild(shakeTimeout, false);

    waterShader = new ComponentShaderBase(true);
    // Built like the base shader, but with the water component first where that one has MVP.
    waterShader->components.push_back(new ShaderComponentWater(waterShader));
    waterShader->components.push_back(new ShaderComponentDepthOffset(waterShader));
    waterShader->components.push_back(new ShaderComponentTexture(waterShader, -1.0f));
    waterShader->compileShader();
    waterShader->name = "water shader";
    waterShader->incrementReferenceCount();

    water = new MeshEntity(ownedMeshCopy("water", ""), waterShader, true);
    waterWrapper = childTransform->addChild(water, true);
    // The depth plane is handed the water's mesh and moves with the water wrapper.
    waterWrapper->addChild(new WaterDepthPlane(water->mesh), false);

    MeshInterface* foundationMesh = ownedMeshCopy("foundation", "foundation");
    foundation = new MeshEntity(foundationMesh, baseShader, true);
    childTransform->addChild(foundation, true)->scale(4.0f, 1.0f, 4.0f);
    // With y left at scale 1, this is the foundation's top; the tower, the camera, the water
    // target and every floor height are measured from it.
    foundationHeight = foundationMesh->calcBoundingBox().height;

    cameraWrapper->translate(0.0f, foundationHeight, 0.0f);

    MeshInterface* boatMesh = ownedMeshCopy("boat", "boat");
    boat = new MeshEntity(boatMesh, baseShader, true);
    boatWrapper = childTransform->addChild(boat, true);
    boatWrapper->translate(16.0f, 0.0f, 0.0f, false);
    boat->childTransform->translate(0.0f, 0.0f, -1.5f * boatMesh->calcBoundingBox().z);

    tower = new Transform();
    // Floors hang under the tower at their index, so a floor's height above the foundation equals
    // its index.
    tower->translate(0.0f, foundationHeight, 0.0f);
    childTransform->addChild(tower, false);

    // Before any building is placed: placeBuilding calls updateArrows and can lead to showMessage,
    // which need the arrows and the message log the panel makes.
    buildPanel();

    // Each trip lasts tickDuration seconds: its end runs tick, and its progress, from 0 to 1,
    // sails the boat.
    tickTimeout = new Timeout(getStat("tickDuration"), [this](orva::Event* e) { tick(e); });
    tickTimeout->eventManager->addEventListener("progress", [this](orva::Event* e) {
        const auto found = e->floatData.find("progress");
        moveBoat(found != e->floatData.end() ? found->second : 0.0f);
    });
    childTransform->addChild(tickTimeout, false);
    // pause stops it again below; nextTutorialPage starts it once the tutorial has been read.
    tickTimeout->start();

    backgroundColour.b = getStat("bg.b");
    backgroundColour.g = getStat("bg.g");
    backgroundColour.r = getStat("bg.r");

    money = getStat("startingResources.money");
    morale = getStat("startingResources.morale");
    food = getStat("startingResources.food");
    weight = getStat("startingResources.weight");
    capacity = getStat("startingResources.capacity");
    caravanCountdown = static_cast<int>(getStat("caravans.delay"));

    // The stat is read again at each pass and compared as a float, so a fraction rounds up: 2.5
    // adds three tenants, as does 3.
    for (int i = 0; getStat("startingResources.tenants") > static_cast<float>(i); ++i) {
        addTenants();
    }

    const int startingFloors = static_cast<int>(getStat("startingResources.floors"));
    // Stairs on the top floor add a floor above it, so the loop builds the rest: with 3 floors,
    // stairs at floor 0 add floor 1, and stairs at floor 1 add floor 2.
    addFloor();
    for (int i = 1; i < startingFloors; ++i) {
        placeBuilding("stairs", glm::ivec3(1, i - 1, 1), true);
    }
    // Free starting buildings on floor 0, placed once every floor stands.
    placeBuilding("room", glm::ivec3(2, 0, 2), true);
    placeBuilding("supplies", glm::ivec3(2, 0, 1), true);
    placeBuilding("foodcourt", glm::ivec3(1, 0, 2), true);

    // A copy of its own: the cursor changes its mesh, which must not reach the shared one.
    MeshInterface* cursorMesh = ownedMeshCopy("cube", "");
    // A translucent ghost of the selected building; selectBuilding refills the mesh and sets this
    // alpha again.
    for (Vertex& vertex : cursorMesh->vertices) {
        vertex.alpha = 0.25f;
    }
    buildCursor = new MeshEntity(cursorMesh, baseShader, true);
    // Under the viewed floor's interior, so it moves in that floor's cell coordinates;
    // setViewedFloor moves it to another floor.
    cursorWrapper = floors.at(viewedFloor)->interior->addChild(buildCursor, true);

    // Covers the whole layer; each click shows the next page until nextTutorialPage hides it.
    tutorial = new NodeUI(uiLayer->world, false);
    uiLayer->addChild(tutorial);
    tutorial->setWidthRatio(1.0f, uiLayer);
    tutorial->setHeightRatio(1.0f, uiLayer);
    setImage(tutorial, texture("tutorial-1"));
    tutorial->setMouseEnabled(true);
    tutorial->eventManager->addEventListener("click", [this](orva::Event*) { nextTutorialPage(); });

    uiLayer->addCursorSprite();

    // One update before pausing sets the camera, cursor and layout for the first frame; then the
    // clock stops and the cursor hides until the tutorial ends.
    update(&orva::step);
    pause();
}

MY_Scene_Main::~MY_Scene_Main() {
    // Steps still queued at game over never ran; they are the scene's alone.
    for (Timeout* step : turnSteps) {
        delete step;
    }
    turnSteps.clear();
    // The tree goes first, so nothing in it outlives the shaders it draws with.
    delete childTransform;
    // Cleared so the base destructors do not delete the tree a second time.
    ownsTransform = false;
    waterShader->decrementAndDelete();
    renderSurface->decrementAndDelete();
    renderSurfaceShader->decrementAndDelete();
    frameBuffer->decrementAndDelete();
}

float MY_Scene_Main::getStat(const std::string& path) const {
    return stats.getStat(path);
}

// Each call makes a new TriMesh from the asset's first mesh, so changes to one entity's mesh stay
// off the shared asset. An asset with no mesh is logged and yields an empty copy; an empty
// textureId adds no texture.
MeshInterface* MY_Scene_Main::ownedMeshCopy(const std::string& meshId, const std::string& textureId) {
    auto* copy = new TriMesh(true);
    AssetMesh* asset = MY_ResourceManager::scenario->getMesh(meshId);
    if (asset->meshes.empty()) {
        Log::error("Mesh \"" + meshId + "\" holds no mesh.");
    } else {
        copy->insertVertices(asset->meshes.front());
    }
    if (!textureId.empty()) {
        copy->pushTexture(texture(textureId));
    }
    return copy;
}

void MY_Scene_Main::setImage(NodeUI* element, Texture* image) {
    // Pops the background's top texture before pushing, so the element shows one image rather than
    // a stack.
    element->background->mesh->popTexture();
    element->background->mesh->pushTexture(image);
}

NodeUI* MY_Scene_Main::makeArrow(NodeUI* row) {
    // A 10-pixel square that starts as arrow-up; updateArrows picks its image from then on.
    auto* arrow = new NodeUI(uiLayer->world, false);
    row->addChild(arrow);
    arrow->setPixelHeight(10.0f);
    arrow->setPixelWidth(10.0f);
    arrow->setMarginLeft(2.0f);
    setImage(arrow, texture("arrow-up"));
    return arrow;
}

TextLabelControlled* MY_Scene_Main::makeLabel(NodeUI* parent, float* target, float min, float max) {
    // Rendered to a texture with no decimals, bound to the float at target within min and max.
    auto* label = new TextLabelControlled(target, min, max, uiLayer->world, font, textShader);
    parent->addChild(label);
    label->setRenderModeTexture();
    label->decimals = 0;
    label->setPixelHeight(10.0f);
    return label;
}

void MY_Scene_Main::buildPanel() {
    // Children stack top down in the order added: buttons, info text, money, tenants over
    // capacity, morale, food, weight and the message log.
    auto* panel = new VerticalLinearLayout(uiLayer->world);
    panel->setPixelHeight(static_cast<float>(panelHeight));
    panel->setPixelWidth(static_cast<float>(panelWidth));
    panel->setBackgroundColor(1.0f, 1.0f, 1.0f, 1.0f);
    setImage(panel, texture("uiPanel"));
    panel->verticalAlignment = LinearLayout::TOP;
    uiLayer->addChild(panel);

    auto* buttonRow = new HorizontalLinearLayout(uiLayer->world);
    panel->addChild(buttonRow);
    buttonRow->setWidthRatio(1.0f, panel);
    buttonRow->marginLeft.type = UIUnit::PIXEL;
    buttonRow->marginLeft.pixels = 2.0f;
    buttonRow->marginTop.type = UIUnit::PIXEL;
    buttonRow->marginTop.pixels = 16.0f;

    infoText = new TextArea(uiLayer->world, font, textShader);
    panel->addChild(infoText);
    infoText->setPixelWidth(256.0f);
    infoText->boxSizing = 1;
    infoText->setPixelHeight(154.0f);
    infoText->setMarginLeft(4.0f);
    infoText->setMarginRight(4.0f);
    infoText->setMarginBottom(0.0f);
    infoText->setMarginTop(0.0f);
    infoText->setMarginBottom(28.0f);
    infoText->setWrapMode(TextLabel::WORD_WRAP);
    // A long description stays in its box instead of running over the buttons.
    infoText->cutToHeight = true;
    infoText->setText(std::wstring());
    infoText->setMouseEnabled(true);

    auto* moneyRow = new HorizontalLinearLayout(uiLayer->world);
    panel->addChild(moneyRow);
    // The number rows all start 160 pixels in.
    moneyRow->setMarginLeft(160.0f);
    moneyRow->setPixelHeight(10.0f);
    moneyRow->boxSizing = 0;
    moneyArrow = makeArrow(moneyRow);
    makeLabel(moneyRow, &money, -FLT_MAX, FLT_MAX);

    auto* tenantRow = new HorizontalLinearLayout(uiLayer->world);
    panel->addChild(tenantRow);
    tenantRow->boxSizing = 0;
    tenantRow->setMarginTop(2.0f);
    tenantRow->setMarginLeft(160.0f);
    tenantRow->setPixelHeight(10.0f);
    // Tenants and capacity sit side by side, reading as tenants/capacity through the capacity
    // label's prefix.
    makeLabel(tenantRow, &tenants, 0.0f, FLT_MAX)->setPixelWidth(32.0f);
    TextLabelControlled* capacityLabel = makeLabel(tenantRow, &capacity, 0.0f, FLT_MAX);
    capacityLabel->prefix = L"/";
    capacityLabel->setPixelWidth(50.0f);

    auto* moraleRow = new HorizontalLinearLayout(uiLayer->world);
    panel->addChild(moraleRow);
    moraleRow->setMarginLeft(160.0f);
    moraleRow->setPixelHeight(10.0f);
    moraleRow->setMarginTop(2.0f);
    moraleRow->boxSizing = 0;
    moraleArrow = makeArrow(moraleRow);
    // Morale is bounded 0 to 100 and read out as a value over 100.
    makeLabel(moraleRow, &morale, 0.0f, 100.0f)->suffix = L"/100";

    auto* foodRow = new HorizontalLinearLayout(uiLayer->world);
    panel->addChild(foodRow);
    foodRow->setMarginLeft(160.0f);
    foodRow->setPixelHeight(10.0f);
    foodRow->setMarginTop(2.0f);
    foodRow->boxSizing = 0;
    foodArrow = makeArrow(foodRow);
    makeLabel(foodRow, &food, 0.0f, FLT_MAX);

    auto* weightLabel = new TextLabelControlled(&weight, 0.0f, FLT_MAX, uiLayer->world, font, textShader);
    panel->addChild(weightLabel);
    weightLabel->boxSizing = 0;
    weightLabel->setMarginTop(2.0f);
    weightLabel->setMarginLeft(160.0f);
    weightLabel->setPixelHeight(10.0f);
    weightLabel->setRenderModeTexture();
    weightLabel->decimals = 0;
    // Weight has no arrow of its own and reads with a minus sign before it.
    weightLabel->prefix = L"-";

    // Top-aligned; showMessage adds lines at the top and cuts the log back once it passes 11
    // lines.
    messageLog = new TextArea(uiLayer->world, font, textShader);
    panel->addChild(messageLog);
    messageLog->setWidth(256.0f);
    messageLog->boxSizing = 1;
    messageLog->setHeight(188.0f);
    messageLog->setMargin(4.0f, 0.0f);
    messageLog->setMarginTop(28.0f);
    messageLog->setWrapMode(TextLabel::WORD_WRAP);
    messageLog->setRenderModeTexture();
    messageLog->verticalAlignment = LinearLayout::TOP;
    messageLog->setText(std::wstring());

    // Last, into the row that was made first, so the buttons sit at the top of the panel.
    buildButtons(buttonRow);
}

void MY_Scene_Main::buildButtons(NodeUI* row) {
    Texture* normal = texture("btn-normal");
    Texture* over = texture("btn-over");
    Texture* down = texture("btn-down");
    // Makes one listener per image: it shows that image on whichever element the event names as
    // its target.
    const auto showing = [this](Texture* image) {
        return [this, image](orva::Event* e) {
            if (Node* target = e->getNodeData("target")) {
                if (target->asNodeUI != nullptr) {
                    setImage(target->asNodeUI, image);
                }
            }
        };
    };
    for (const char* type : buildingTypes) {
        auto* button = new NodeUI(uiLayer->world, false);
        row->addChild(button);
        button->setMouseEnabled(true);
        button->setPixelWidth(32.0f);
        button->setPixelHeight(32.0f);
        button->setMargin(2.0f, 2.0f);
        // The click handler reads the building type back from this name.
        button->name = type;
        setImage(button, normal);

        auto* icon = new NodeUI(uiLayer->world, false);
        button->addChild(icon);
        icon->setWidthRatio(1.0f, button);
        icon->setHeightRatio(1.0f, button);
        setImage(icon, texture(std::string("btn-") + type));

        // Hover, press and release swap the button between the three frame images; the icon child
        // keeps its own picture.
        button->eventManager->addEventListener("mousein", showing(over));
        button->eventManager->addEventListener("mousedown", showing(down));
        button->eventManager->addEventListener("mouseup", showing(normal));
        button->eventManager->addEventListener("mouseout", showing(normal));
        button->eventManager->addEventListener("click", [this](orva::Event* e) {
            Node* target = e->getNodeData("target");
            playWithRandomPitch("btn");
            // With no target the current selection stays; the info text then shows the type and,
            // when the definition exists, its description.
            selectBuilding(target != nullptr ? target->name : selectedBuilding);
            AssetBuilding* definition = MY_ResourceManager::getBuilding(selectedBuilding);
            infoText->setText(selectedBuilding + ":\n" + (definition != nullptr ? definition->description : ""));
        });
    }
}

void MY_Scene_Main::pause() {
    // Stops the turn clock and hides the build cursor; update skips steps, water, building and the
    // game-over check while the clock is inactive.
    tickTimeout->active = false;
    buildCursor->setVisible(false);
}

void MY_Scene_Main::nextTutorialPage() {
    // Each click loads the page texture for the new number; at page 4 the tutorial is hidden,
    // stops taking clicks and stops updating.
    ++tutorialPage;
    setImage(tutorial, texture("tutorial-" + std::to_string(tutorialPage)));
    if (tutorialPage == 4) {
        tutorial->setVisible(false);
        tutorial->setMouseEnabled(false);
        tutorial->updateEnabled = false;
        // A game with no starting tenant is over before its tutorial ends.
        if (!isOver()) {
            tickTimeout->start();
            buildCursor->setVisible(true);
        }
    }
}

void MY_Scene_Main::shake(float amount) {
    // A new shake restarts the 0.25-second timeout at full strength, replacing any shake still
    // running.
    shakeAmount = amount;
    shakeTimeout->restart();
}

void MY_Scene_Main::playSound(const std::string& soundId) {
    sound(soundId)->play(false);
}

void MY_Scene_Main::playWithRandomPitch(const std::string& soundId) {
    OpenAL_Sound* s = sound(soundId);
    const long r = orva::ranArrCycle();
    // r is non-negative, so r % 13 + 1 lies in 1..13 and the pitch in 2^(1/13) to 2: about 1.055
    // up to an octave higher.
    const float pitch = std::pow(2.0f, static_cast<float>(r % 13 + 1) / 13.0f);
    alSourcef(s->source->sourceId, AL_PITCH, pitch);
    s->play(false);
}

int MY_Scene_Main::viewWidth(int windowWidth) {
    // At least 1, so that update and pickCell can divide by it when the window is no wider than
    // the panel.
    return std::max(windowWidth - panelWidth, 1);
}

std::string MY_Scene_Main::nextSceneKey() {
    // Counts restarts for the process, giving game-1, game-2 and so on, so each new scene gets a
    // key no earlier scene used.
    static unsigned long restarts = 0;
    ++restarts;
    return "game-" + std::to_string(restarts);
}

void MY_Scene_Main::update(Step* step) {
    // The render surface's shader gets the step time as "time", when it has a program and that
    // uniform.
    if (renderSurfaceShader->hasProgram()) {
        DrawState::useProgram(renderSurfaceShader->programId);
        const GLint timeLocation = glGetUniformLocation(renderSurfaceShader->programId, "time");
        if (timeLocation != -1) {
            glUniform1f(timeLocation, static_cast<float>(step->time));
        }
    }

    int width = 0;
    int height = 0;
    if (orva::window != nullptr) {
        glfwGetFramebufferSize(orva::window, &width, &height);
    }
    // Half the vertical span that keeps units square in the view: with right - left = 8, a view
    // 600 pixels high and 800 wide gives top 3 and bottom -3.
    const float across = (gameCamera->right - gameCamera->left) * static_cast<float>(std::max(height, 1)) /
                         static_cast<float>(viewWidth(width)) * 0.5f;
    gameCamera->top = across;
    gameCamera->bottom = -across;

    const glm::vec3 cameraAt = cameraWrapper->translationVector;
    const glm::ivec3 cell = pickCell();
    // pickCell's +2 is taken back; placeOnClick builds at cell + 1 and placeBuilding offsets by
    // -3, so the cursor and a new building land on the same spot.
    cursorWrapper->translate(static_cast<float>(cell.x - 2), 0.0f, static_cast<float>(cell.z - 2), false);

    for (Floor* floor : floors) {
        // Floors know their absolute index, so the viewed floor's index in floors is raised by the
        // floors flooded.
        floor->updateVisibility(viewedFloor + static_cast<unsigned>(floorsFlooded));
    }

    const float viewedHeight = static_cast<float>(viewedFloor) + static_cast<float>(floorsFlooded) + foundationHeight;
    // Eases a tenth of the remaining gap each update: from 0 toward 2 it goes 0.2, 0.38, 0.542.
    const float cameraHeight = cameraAt.y + (viewedHeight - cameraAt.y) * 0.1f;
    // A quarter of the gap to (cameraStep + 0.5) × 90: steps 0 to 3 aim at 45, 135, 225 and 315
    // degrees.
    cameraYaw += ((static_cast<float>(cameraStep) + 0.5f) * 90.0f - cameraYaw) * 0.25f;
    gameCamera->yaw = cameraYaw;
    cameraWrapper->translate(cameraAt.x, cameraHeight, cameraAt.z, false);

    if (keyboard->keyJustPressed(GLFW_KEY_LEFT) || keyboard->keyJustPressed(GLFW_KEY_A) ||
        mouse->pressedButtons.count(GLFW_MOUSE_BUTTON_RIGHT) != 0) {
        --cameraStep;
        playWithRandomPitch("turn");
        if (cameraStep < 0) {
            // Going from 0 to 3 the target jumps from 45 to 315; adding 360 to the yaw first makes
            // the turn 90 degrees the short way, and the right turn mirrors it.
            cameraStep = 3;
            cameraYaw += 360.0f;
        }
    }
    if (keyboard->keyJustPressed(GLFW_KEY_RIGHT) || keyboard->keyJustPressed(GLFW_KEY_D)) {
        ++cameraStep;
        playWithRandomPitch("turn");
        if (cameraStep > 3) {
            cameraStep = 0;
            cameraYaw -= 360.0f;
        }
    }

    // Up and down in the same update cancel out; neither goes past the top or bottom floor.
    int change = 0;
    if (keyboard->keyJustPressed(GLFW_KEY_UP) || keyboard->keyJustPressed(GLFW_KEY_W) || mouse->scrollDelta > 0.5) {
        if (viewedFloor < static_cast<unsigned>(floors.size()) - 1u) {
            change = 1;
        }
    }
    if (keyboard->keyJustPressed(GLFW_KEY_DOWN) || keyboard->keyJustPressed(GLFW_KEY_S) ||
        mouse->scrollDelta < -0.5) {
        if (viewedFloor > 0) {
            change -= 1;
        }
    }
    if (change != 0) {
        setViewedFloor(static_cast<unsigned>(static_cast<int>(viewedFloor) + change));
    }

    // Turn steps, water, building and the game-over check run only while the tick clock is active.
    if (tickTimeout->active) {
        runTurnSteps(step);
        moveWater();
        placeOnClick();
        checkGameOver();
    }

    // After the game's own work, so the scene tree and the interface update with this frame's
    // changes.
    MY_Scene_Base::update(step);

    if (uiLayer->cursor != nullptr && !uiLayer->cursor->parents.empty()) {
        Transform* pointer = uiLayer->cursor->parents.front();
        const glm::vec3 at = pointer->translationVector;
        // Snaps the cursor sprite to even coordinates: x = 7.3 becomes 6.
        pointer->translate(2.0f * std::floor(at.x / 2.0f), at.y, 2.0f * std::floor(at.z / 2.0f), false);
    }

    glCullFace(GL_BACK);
    // Clockwise faces are front faces; render enables culling only around the 3-D pass.
    glFrontFace(GL_CW);
}

bool MY_Scene_Main::coversWindow(NodeUI* element, int width, int height) {
    // Only a visible element with a fully opaque background, an RGB picture and at least the
    // window's size counts.
    if (element == nullptr || !element->visible || element->bgAlpha < 1.0f) {
        return false;
    }
    const std::vector<Texture*>& images = element->background->mesh->textures;
    // Only a picture without an alpha channel is sure to hide what lies under it.
    const bool opaque = !images.empty() && images.front()->channels == 3;
    return opaque && element->getWidth(false, false) >= static_cast<float>(width) &&
           element->getHeight(false, false) >= static_cast<float>(height);
}

void MY_Scene_Main::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    const int width = renderOptions->viewPortWidth;
    const int height = renderOptions->viewPortHeight;
    // The view's clear colour; elements drawn into textures are cleared to it too.
    const float heightAboveWater = cameraWrapper->translationVector.y - waterWrapper->translationVector.y;
    // Darker the higher the camera stands above the water, and pulsing with the trip: 10 above
    // water gives 0.8, times a factor between 0.5 and 1.5 with a period of 2π/3 trip lengths.
    const float m = (1.0f - heightAboveWater / 50.0f) *
                    static_cast<float>(std::sin(3.0 * orva::lastTimestamp / tickTimeout->targetSeconds) * 0.5 + 1.0);
    renderOptions->clearColour = glm::vec4(backgroundColour * m, 1.0f);
    if (coversWindow(tutorial, width, height) || coversWindow(gameOverImage, width, height)) {
        // The tutorial and the game-over picture hide the whole window: the
        // view under them would only cost the renderer a full frame. The
        // interface blends as it does over the view.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        uiLayer->render(matrixStack, renderOptions);
        return;
    }
    // Resized and reloaded only when the viewport size changes; neither side goes below 1.
    if (frameBuffer->width != static_cast<unsigned>(width) || frameBuffer->height != static_cast<unsigned>(height)) {
        frameBuffer->width = static_cast<unsigned>(std::max(width, 1));
        frameBuffer->height = static_cast<unsigned>(std::max(height, 1));
        frameBuffer->unload();
        frameBuffer->load();
    }

    // The 3-D pass goes into the offscreen buffer with culling on.
    frameBuffer->bindFrameBuffer();
    glEnable(GL_CULL_FACE);

    // A window no wider than the panel strip leaves the view nothing, never less.
    renderOptions->viewPortX = panelWidth;
    renderOptions->viewPortY = 0;
    renderOptions->viewPortWidth = std::max(width - panelWidth, 0);
    renderOptions->viewPortHeight = height;
    glViewport(renderOptions->viewPortX, renderOptions->viewPortY, renderOptions->viewPortWidth,
               renderOptions->viewPortHeight);

    glClearColor(renderOptions->clearColour.r, renderOptions->clearColour.g, renderOptions->clearColour.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // Before drawing, so parts under the water are left out of this frame.
    hideWhatTheWaterCovers();
    Scene::render(matrixStack, renderOptions);

    // Back to the previous target for the full-window pass.
    FrameBufferInterface::popFramebuffer();

    renderOptions->viewPortX = 0;
    renderOptions->viewPortY = 0;
    renderOptions->viewPortWidth = width;
    renderOptions->viewPortHeight = height;
    glViewport(0, 0, width, height);
    // The frame's first channel is drawn across the window through the render surface's shader;
    // the interface then draws over it.
    renderSurface->render(frameBuffer->channels.front().id);
    glDisable(GL_CULL_FACE);

    uiLayer->render(matrixStack, renderOptions);
}

void MY_Scene_Main::tick(orva::Event*) {
    // The clock's completion may already be queued when the game ends in the
    // update after it: the timer still delivers it, but the game stays over.
    if (isOver()) {
        return;
    }
    playSound("plus");
    ++trips;
    --caravanCountdown;
    // Every caravans.delay trips a caravan step is queued and the countdown refilled: with 3, on
    // trips 3, 6 and 9.
    if (caravanCountdown == 0) {
        caravanCountdown = static_cast<int>(getStat("caravans.delay"));
        queueStep(stepSeconds, &MY_Scene_Main::caravanStep);
    }
    // Rate steps are queued only for rates not near zero; the flood step and the arrow refresh
    // come every trip.
    if (std::fabs(moneyGen) > statEpsilon) {
        queueStep(stepSeconds, &MY_Scene_Main::moneyStep);
    }
    if (std::fabs(moraleGen) > statEpsilon) {
        queueStep(stepSeconds, &MY_Scene_Main::moraleStep);
    }
    if (std::fabs(foodGen) > statEpsilon) {
        queueStep(stepSeconds, &MY_Scene_Main::foodStep);
    }
    queueStep(stepSeconds, &MY_Scene_Main::floodStep);
    // With no delay, the arrows refresh as soon as the steps before it are done.
    queueStep(0.0, &MY_Scene_Main::updateArrows);
    // The next trip starts at once, so this trip's steps play out during it.
    tickTimeout->restart();
}

void MY_Scene_Main::queueStep(double seconds, void (MY_Scene_Main::*step)()) {
    // Not started: runTurnSteps starts it when it reaches the front. turnSteps holds it until
    // then, and the destructor deletes any left.
    turnSteps.push_back(new Timeout(seconds, [this, step](orva::Event*) { (this->*step)(); }));
}

void MY_Scene_Main::runTurnSteps(Step* step) {
    if (turnSteps.empty()) {
        return;
    }
    Timeout* front = turnSteps.front();
    if (!front->active) {
        // Started only at the front, so each step's seconds count from the end of the one before:
        // five steps of stepSeconds take five times that.
        front->start();
    }
    front->update(step);
    if (front->complete) {
        // Delivers "complete": the step runs now, and may queue more behind it.
        front->update(step);
        turnSteps.pop_front();
        delete front;
    }
}

void MY_Scene_Main::moneyStep() {
    // Rate times multiplier: a money rate of 4 with multiplier 2.5 adds 10 and shows "+10 money";
    // a loss shows its own minus.
    const float d = moneyGen * getStat("tickMultipliers.money");
    money += d;
    showMessage((d > statEpsilon ? L"+" : L"") + wholeNumber(d) + L" money");
}

void MY_Scene_Main::moraleStep() {
    const float d = moraleGen * getStat("tickMultipliers.morale");
    morale += d;
    showMessage((d > statEpsilon ? L"+" : L"") + wholeNumber(d) + L" morale");
}

void MY_Scene_Main::foodStep() {
    const float d = foodGen * getStat("tickMultipliers.food");
    // Food 3 less 5 gives -2: morale drops by 2, food is set to 0, and a departure step is queued
    // after the steps already waiting.
    food += d;
    if (food < 0.0f) {
        // The shortfall comes out of morale.
        morale += food;
        food = 0.0f;
        showMessage(L"ran out of food!");
        queueStep(stepSeconds, &MY_Scene_Main::departureStep);
        return;
    }
    showMessage((d > statEpsilon ? L"+" : L"") + wholeNumber(d) + L" food");
}

void MY_Scene_Main::departureStep() {
    // Draws fixed at the start: three quarters of the tenants, rounded up, so 4 tenants get 3
    // draws.
    const long long draws = static_cast<long long>(std::ceil(tenants * 0.75f));
    long long departed = 0;
    for (long long i = 0; i < draws; ++i) {
        // A draw costs a tenant when it lands above morale/100: at morale 100 none leave, at 0 or
        // below nearly every draw does.
        if (orva::ranArrCycle() * generatorScale > morale / 100.0f) {
            tenants -= 1.0f;
            // Each departure takes back one tenant's statChanges.
            applyStatChanges(false, "tenant");
            ++departed;
            // A count worn to within epsilon of zero is set to exactly 0, the value checkGameOver
            // looks for.
            if (tenants <= statEpsilon) {
                tenants = 0.0f;
            }
        }
    }
    showMessage(plural(departed, L"tenant") + L" departed");
}

void MY_Scene_Main::caravanStep() {
    const int delay = static_cast<int>(getStat("caravans.delay"));
    // A caravan of 1 to caravans.delay tenants: with 3, the size is 1, 2 or 3.
    const long size = orva::ranArrCycle() % std::max(delay, 1) + 1;
    for (long i = 0; i < size; ++i) {
        // Arrivals stop as soon as less than one place is free.
        if (!(capacity - tenants > 0.99f)) {
            break;
        }
        tenants += 1.0f;
        applyStatChanges(true, "tenant");
    }
    showMessage(plural(size, L"tenant") + L" arrived");
}

void MY_Scene_Main::addTenants() {
    tenants += 1.0f;
    applyStatChanges(true, "tenant");
}

void MY_Scene_Main::applyStatChanges(bool add, const std::string& kind) {
    // The sign makes arrival and departure exact opposites, adding or taking away every
    // statChanges.<kind> value.
    const float s = add ? 1.0f : -1.0f;
    const std::string p = "statChanges." + kind + ".";
    morale += s * getStat(p + "morale");
    food += s * getStat(p + "food");
    money += s * getStat(p + "money");
    moraleGen += s * getStat(p + "moraleGen");
    foodGen += s * getStat(p + "foodGen");
    moneyGen += s * getStat(p + "moneyGen");
    weight += s * getStat(p + "weight");
}

// p runs 0 to 1 over a trip. Up to 0.1 the boat turns from 90 to 0 degrees; to 0.4 it moves from z
// = 2 to z = 12; to 0.6 it turns to 180; to 0.9 it moves back to z = 2; after 0.9 it turns from
// 180 to 90, where the next trip picks up.
void MY_Scene_Main::moveBoat(float p) {
    float angle = 0.0f;
    float away = 1.0f;
    if (p < 0.1f) {
        const float t = p / 0.1f - 1.0f;
        angle = (0.5f - 0.5f * (t * t * t + 1.0f)) * 180.0f;
    } else if (p > 0.9f) {
        const float t = (p - 0.9f) / 0.1f;
        angle = (1.0f - 0.5f * t * t * t) * 180.0f;
    } else if (p < 0.4f) {
        // b runs 0 to 2 over these 0.15 of the trip, so easeInOut takes away from 1 down to 0.
        away = 1.0f - easeInOut((p - 0.1f) / 0.15f);
    } else if (p > 0.6f) {
        angle = 180.0f;
        away = easeInOut((p - 0.6f) / 0.15f);
    } else {
        angle = 180.0f * easeInOut((p - 0.4f) / 0.1f);
        away = 0.0f;
    }
    // Degrees to radians, halved for a quaternion turning about the y axis, given in w, x, y, z
    // order.
    const float half = angle * 0.017453292f * 0.5f;
    boat->childTransform->setOrientation(glm::quat(std::cos(half), 0.0f, std::sin(half), 0.0f));
    // On the first trip the boat stays where the constructor put it until p passes 0.6; after that
    // its height follows the water.
    if (trips != 0 || p > 0.6f) {
        boatWrapper->translate(0.5f, waterWrapper->translationVector.y, 12.0f - 10.0f * away, false);
    }
}

void MY_Scene_Main::floodStep() {
    // Counted from the thresholds the level has already passed, so a level
    // that rests just under the next whole number floods nothing more.
    int threshold = thresholdsBelow(waterLevel);
    // Negative weight adds no water. Level 1.5 plus weight 1 at multiplier 1 gives 2.5: threshold
    // starts at 1, and the loop floods one floor as 2.5 passes 1.99 but not 2.99.
    waterLevel += std::max(weight, 0.0f) * getStat("tickMultipliers.weight");
    const int floodedBefore = floorsFlooded;
    // Tenants before the floods, for the count of those lost while floodFloor draws departures.
    const long long tenantsBefore = static_cast<long long>(tenants);
    // Stops once no floor is left, however high the level.
    while (!floors.empty() && waterLevel > static_cast<float>(threshold) + 0.99f) {
        ++threshold;
        floodFloor();
    }
    const int flooded = floorsFlooded - floodedBefore;
    if (flooded > 0) {
        playSound("flood");
        shake(1.0f);
        showMessage(plural(flooded, L"floor") + L" flooded!");
        const float drowned = std::fabs(tenants - static_cast<float>(tenantsBefore));
        if (drowned > statEpsilon) {
            showMessage(plural(static_cast<long long>(drowned), L"tenant") + L" drowned");
        }
    }
}

void MY_Scene_Main::floodFloor() {
    if (floors.empty()) {
        return;
    }
    ++floorsFlooded;
    Floor* lowest = floors.front();
    for (int x = 0; x < cellsAcross; ++x) {
        for (int z = 0; z < cellsAcross; ++z) {
            // Every standing building's share leaves the totals: a floodedWeight part of its
            // weight, and all of its rates and capacity.
            Building* building = lowest->cells[x][z]->building;
            if (building == nullptr || building->definition == nullptr) {
                continue;
            }
            const AssetBuilding* d = building->definition;
            weight -= d->weight * getStat("floodedWeight");
            foodGen -= d->foodGen;
            moraleGen -= d->moraleGen;
            moneyGen -= d->moneyGen;
            capacity -= d->capacity;
        }
    }
    // Free places left after the loss add to morale; with more tenants than capacity nothing is
    // added.
    morale += std::max(capacity - tenants, 0.0f);

    // The draw count is recomputed after each draw: 4 tenants whose draws all land above morale
    // lose one at n = 0 (ceil 3 > 0), one at n = 1 (ceil 2.25 = 3 > 1), then stop at n = 2 (ceil
    // 1.5 = 2).
    for (long long n = 0; static_cast<long long>(std::ceil(tenants * 0.75f)) > n; ++n) {
        if (orva::ranArrCycle() * generatorScale > morale / 100.0f) {
            tenants -= 1.0f;
            applyStatChanges(false, "tenant");
            if (tenants <= statEpsilon) {
                tenants = 0.0f;
            }
        }
    }

    lowest->updateVisibility(static_cast<unsigned>(lowest->index) + 1u);
    floors.erase(floors.begin());
    if (!floors.empty()) {
        // Vector indices drop by one, so the same floor stays viewed, or floor 0 if the flooded
        // one was; setViewedFloor also moves the cursor.
        setViewedFloor(viewedFloor > 0 ? viewedFloor - 1 : 0);
    }
}

void MY_Scene_Main::hideWhatTheWaterCovers() {
    // A part is covered once the water stands above its top, and from then on
    // it is not drawn at all: left to the depth test it would show through
    // while the water is less than its depth offset above it, the parts of a
    // deck each for a different while, in patches. Up to the water's very
    // height it shows whole.
    const float water = waterWrapper->translationVector.y;
    foundation->setVisible(foundationHeight >= water);
    for (Floor* floor : floors) {
        // A floor's deck height is the tower's height plus the floor's own.
        floor->showDeck(tower->translationVector.y + floor->translationVector.y >= water);
    }
}

void MY_Scene_Main::moveWater() {
    // The water stands 0.4 below the level over the foundation top, never below 0.
    const float target = std::max(waterLevel + foundationHeight - 0.4f, 0.0f);
    const glm::vec3 at = waterWrapper->translationVector;
    // Rises at most 0.005 per update, but a lower target is reached at once: from 1.0 to a target
    // of 0.9 it drops straight there.
    waterWrapper->translate(at.x, at.y + std::min(target - at.y, 0.005f), at.z, false);
}

glm::ivec3 MY_Scene_Main::pickCell() {
    int width = 0;
    int height = 0;
    if (orva::window != nullptr) {
        glfwGetFramebufferSize(orva::window, &width, &height);
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(std::max(height, 1));
    // Mouse x is counted from the panel's edge and both axes are scaled to 0..1 of the view, at
    // the near clip depth.
    const glm::vec3 screen(static_cast<float>(mouse->mouseX - panelWidth) / static_cast<float>(viewWidth(width)),
                           static_cast<float>(mouse->mouseY) / h, gameCamera->nearClip);
    const glm::vec3 origin = gameCamera->screenToWorld(screen, glm::vec2(w, h));
    // An orthographic camera casts parallel rays, all along its forward vector.
    const glm::vec3 direction = gameCamera->forwardVectorRotated;

    // The plane of the viewed floor, at its absolute height above the foundation top.
    const float planeHeight = static_cast<float>(floorsFlooded) + static_cast<float>(viewedFloor) + foundationHeight;
    float hitX = 0.0f;
    float hitZ = 0.0f;
    // A ray parallel to the plane, or a hit at the ray's origin itself, leaves the hit at 0, 0.
    if (std::fabs(direction.y) > FLT_EPSILON) {
        const float t = (planeHeight - origin.y) / direction.y;
        if (std::fabs(t) > FLT_EPSILON) {
            hitX = origin.x + direction.x * t;
            hitZ = origin.z + direction.z * t;
        }
    }
    // Far off the floor is as good as any cell outside it.
    hitX = std::max(std::min(hitX, 1.0e6f), -1.0e6f);
    hitZ = std::max(std::min(hitZ, 1.0e6f), -1.0e6f);
    // Shifted by 2; placeOnClick adds 1 more to reach the cell index.
    return glm::ivec3(static_cast<int>(std::floor(hitX)) + 2, static_cast<int>(viewedFloor),
                      static_cast<int>(std::floor(hitZ)) + 2);
}

bool MY_Scene_Main::canPlace(int x, int z) {
    AssetBuilding* definition = MY_ResourceManager::getBuilding(selectedBuilding);
    if (definition == nullptr || floors.empty() || viewedFloor >= floors.size()) {
        return false;
    }
    bool allowed = false;
    // Empty may go on any cell; aerial only on the rim but not a corner, where both rim tests are
    // true; anything else only inside the rim.
    if (definition->empty) {
        allowed = inFloor(x, z);
    } else if (definition->aerial) {
        const bool rimX = x == 0 || x == cellsAcross - 1;
        const bool rimZ = z == 0 || z == cellsAcross - 1;
        allowed = inFloor(x, z) && rimX != rimZ;
    } else {
        allowed = x >= 1 && x <= cellsAcross - 2 && z >= 1 && z <= cellsAcross - 2;
    }
    if (!allowed) {
        return false;
    }
    const Building* standing = floors[viewedFloor]->cells[x][z]->building;
    if (standing == nullptr || standing->definition == nullptr) {
        return true;
    }
    const std::string& standingId = standing->definition->id;
    // An occupied cell accepts a different type, never over blocked, and only when one of the two
    // is empty: a building goes over empty, or empty clears a building.
    return standingId != selectedBuilding && standingId != "blocked" &&
           (standing->definition->empty || definition->empty);
}

void MY_Scene_Main::placeOnClick() {
    // Clicks on the panel strip are left to the panel.
    if (!mouse->leftJustPressed() || mouse->mouseX <= panelWidth) {
        return;
    }
    const glm::ivec3 cell = pickCell();
    // From pickCell's shifted cell to the cells index.
    const int x = cell.x + 1;
    const int z = cell.z + 1;
    if (canPlace(x, z)) {
        placeBuilding(selectedBuilding, glm::ivec3(x, static_cast<int>(viewedFloor), z), false);
        playSound("build");
    } else {
        showMessage(L"You can't place that building here.");
        playSound("build2");
        shake(0.25f);
    }
}

void MY_Scene_Main::placeBuilding(const std::string& type, glm::ivec3 position, bool free) {
    // Any type, floor or cell out of range is a warning, and nothing changes.
    AssetBuilding* definition = MY_ResourceManager::getBuilding(type);
    const int x = position.x;
    const int z = position.z;
    if (definition == nullptr || position.y < 0 || static_cast<std::size_t>(position.y) >= floors.size() ||
        !inFloor(x, z)) {
        Log::warn("No building \"" + type + "\" can go to cell (" + std::to_string(x) + ", " +
                  std::to_string(position.y) + ", " + std::to_string(z) + ").");
        return;
    }
    const auto floorIndex = static_cast<unsigned>(position.y);
    // Free placements skip the check; spending down to exactly 0 is allowed.
    if (!free && money - definition->cost < 0.0f) {
        showMessage(L"You can't afford this building.");
        return;
    }
    // Whatever stood there leaves the totals before the new building adds its own.
    removeBuilding(x, floorIndex, z);

    Floor* floor = floors[floorIndex];
    auto* building = new Building(definition, baseShader);
    Transform* wrapper = floor->interior->addChild(building, true);
    // Cell x lands at interior x - 3, and z the same.
    wrapper->translate(static_cast<float>(x - 3), 0.0f, static_cast<float>(z - 3), false);
    floor->cells[x][z]->building = building;

    if (definition->aerial) {
        // Turned to face out of the floor.
        if (x == 0) {
        } else if (x == cellsAcross - 1) {
            wrapper->translate(1.0f, 0.0f, 1.0f);
            wrapper->rotate(180.0f, 0.0f, 1.0f, 0.0f);
        } else if (z == 0) {
            wrapper->translate(1.0f, 0.0f, 0.0f);
            wrapper->rotate(270.0f, 0.0f, 1.0f, 0.0f);
        } else if (z == cellsAcross - 1) {
            wrapper->translate(0.0f, 0.0f, 1.0f);
            wrapper->rotate(90.0f, 0.0f, 1.0f, 0.0f);
        }
    }

    // The totals that removeBuilding and floodFloor take back.
    weight += definition->weight;
    foodGen += definition->foodGen;
    moraleGen += definition->moraleGen;
    moneyGen += definition->moneyGen;
    capacity += definition->capacity;

    if (definition->support && floorIndex + 1 < floors.size()) {
        // A new support opens a blocked cell above it to building; anything
        // else standing there was built (and paid for) and stays.
        const Building* above = floors[floorIndex + 1]->cells[x][z]->building;
        // The cell above gets a free empty when it is bare or blocked; this recursion ends at the
        // top floor.
        if (above == nullptr || above->definition == nullptr || above->definition->id == "blocked") {
            placeBuilding("empty", glm::ivec3(x, position.y + 1, z), true);
        }
    }
    if (!free) {
        money -= definition->cost;
    }
    if (floorIndex + 1 == floors.size() && type == "stairs") {
        // Stairs on the top floor raise a new one; addFloor places every cell of it through this
        // method.
        addFloor();
    }
    updateArrows();
}

void MY_Scene_Main::removeBuilding(int x, unsigned floor, int z) {
    // Out-of-range and bare cells change nothing, but the arrows refresh either way.
    if (floor < floors.size() && inFloor(x, z)) {
        Cell* cell = floors[floor]->cells[x][z];
        if (Building* building = cell->building) {
            // The building's wrapper is detached from the interior before it is deleted.
            Transform* wrapper = building->firstParent();
            floors[floor]->interior->removeChild(wrapper);
            if (const AssetBuilding* d = building->definition) {
                weight -= d->weight;
                foodGen -= d->foodGen;
                moraleGen -= d->moraleGen;
                moneyGen -= d->moneyGen;
                capacity -= d->capacity;
            }
            delete wrapper;
            cell->building = nullptr;
        }
    }
    updateArrows();
}

void MY_Scene_Main::addFloor() {
    // Absolute index, counting flooded floors, so a new floor goes above the highest ever built: 2
    // flooded and 3 standing put it at 5.
    const int index = floorsFlooded + static_cast<int>(floors.size());
    auto* floor = new Floor(index, baseShader);
    tower->addChild(floor, false);
    floor->translate(0.0f, static_cast<float>(index), 0.0f);
    floors.push_back(floor);

    const int position = static_cast<int>(floors.size()) - 1;
    for (int x = 0; x < cellsAcross; ++x) {
        for (int z = 0; z < cellsAcross; ++z) {
            std::string type = "empty";
            if (position > 0) {
                const Building* below = floors[position - 1]->cells[x][z]->building;
                const bool supported = below != nullptr && below->definition != nullptr && below->definition->support;
                // The first floor is all empty; a later one is empty over supports and on the rim,
                // blocked elsewhere.
                type = supported || onRim(x, z) ? "empty" : "blocked";
            }
            placeBuilding(type, glm::ivec3(x, position, z), true);
        }
    }
    // Shown or hidden for the floor now viewed, as update does for the others.
    floor->updateVisibility(viewedFloor + static_cast<unsigned>(floorsFlooded));
}

void MY_Scene_Main::selectBuilding(const std::string& type) {
    // Reselecting the same type leaves the cursor untouched.
    if (type == selectedBuilding) {
        return;
    }
    selectedBuilding = type;
    MeshInterface* cursorMesh = buildCursor->mesh;
    cursorMesh->vertices.clear();
    cursorMesh->indices.clear();
    cursorMesh->popTexture();
    AssetBuilding* definition = MY_ResourceManager::getBuilding(type);
    // The cursor shows the first mesh variant and its first texture; an unknown type leaves it
    // empty.
    if (definition != nullptr && !definition->meshes.empty()) {
        MeshInterface* variant = definition->meshes.front();
        cursorMesh->insertVertices(variant);
        if (!variant->textures.empty()) {
            cursorMesh->pushTexture(variant->textures.front());
        }
    }
    for (Vertex& vertex : cursorMesh->vertices) {
        vertex.alpha = 0.25f;
    }
    cursorMesh->dirty = true;
}

void MY_Scene_Main::showMessage(const std::wstring& line) {
    messageLog->setText(line + L"\n" + messageLog->getText());
    // The oldest lines fall off the bottom; a long last line shrinks 15 characters at a time.
    while (messageLog->usedLines.size() > 11) {
        std::wstring text = messageLog->getText();
        const std::size_t lastBreak = text.rfind(L'\n');
        const long long length = static_cast<long long>(text.size());
        // When the last line break is within 15 characters of the end, the whole last line goes;
        // otherwise 15 characters come off the end, or everything if 15 or fewer remain.
        if (lastBreak != std::wstring::npos && lastBreak > 0 && static_cast<long long>(lastBreak) > length - 15) {
            text = text.substr(0, lastBreak);
        } else {
            text = length > 15 ? text.substr(0, text.size() - 15) : std::wstring();
        }
        messageLog->setText(text);
    }
}

void MY_Scene_Main::updateArrows() {
    const std::pair<float, NodeUI*> arrows[] = {{moraleGen, moraleArrow}, {moneyGen, moneyArrow}, {foodGen, foodArrow}};
    for (const auto& arrow : arrows) {
        // Rates beyond ±0.5 show an arrow, smaller ones nothing: moraleGen 0.3 gives transparent,
        // -2 gives arrow-down.
        const char* image = arrow.first < -0.5f ? "arrow-down" : arrow.first > 0.5f ? "arrow-up" : "transparent";
        setImage(arrow.second, texture(image));
    }
}

void MY_Scene_Main::setViewedFloor(unsigned index) {
    // An index past the top floor changes nothing; otherwise the cursor moves to the new floor and
    // a sound plays.
    if (index >= floors.size()) {
        return;
    }
    if (Transform* parent = cursorWrapper->firstParent()) {
        parent->removeChild(cursorWrapper);
    }
    viewedFloor = index;
    floors[index]->interior->addChild(cursorWrapper, false);
    if (index > 0) {
        floors[index - 1]->popTimeout->restart();
    }
    floors[index]->popTimeout->restart();
    playWithRandomPitch("floor");
}

void MY_Scene_Main::checkGameOver() {
    // Exact zero is reached because departures clamp near-zero counts to 0.
    if (!isOver() && (tenants == 0.0f || floors.empty())) {
        tickTimeout->active = false;
        buildCursor->setVisible(false);
        gameOver();
        shake(2.0f);
    }
}

void MY_Scene_Main::gameOver() {
    playSound("negative");

    gameOverImage = new NodeUI(uiLayer->world, false);
    gameOverImage->setHeightRatio(1.0f, uiLayer);
    gameOverImage->setWidthRatio(1.0f, uiLayer);
    uiLayer->addChild(gameOverImage);
    // gameOver-1 when no floor is left, gameOver-2 when the tenants are gone.
    setImage(gameOverImage, texture(floors.empty() ? "gameOver-1" : "gameOver-2"));

    auto* box = new VerticalLinearLayout(uiLayer->world);
    uiLayer->addChild(box);
    box->setWidthRatio(1.0f, uiLayer);
    box->setHeightRatio(1.0f, uiLayer);
    // The box starts after the panel, so the plaque centres over the view.
    box->setMarginLeft(static_cast<float>(panelWidth));
    box->horizontalAlignment = LinearLayout::CENTER;
    box->verticalAlignment = LinearLayout::CENTER;
    // The plaque holds the summary: the box centres the two together.
    summaryPlaque = new NodeUI(uiLayer->world, false);
    box->addChild(summaryPlaque);
    setImage(summaryPlaque, texture("summaryPlaque"));
    summary = new TextArea(uiLayer->world, font, textShader);
    summaryPlaque->addChild(summary);
    summary->setPixelHeight(50.0f);
    summary->setPixelWidth(200.0f);

    std::ostringstream text;
    // Floors built counts the flooded ones with those still standing.
    text << "Floors built: " << floorsFlooded + static_cast<int>(floors.size()) << "\n"
         << "Floors flooded: " << floorsFlooded << "\n"
         << "Trips survived: " << trips << "\n";
    summary->setText(text.str());
    fitSummaryPlaque();

    // For one second clicks on the picture do nothing; after that a click restarts.
    gameOverTimeout = new Timeout(1.0, [this](orva::Event*) {
        gameOverImage->setMouseEnabled(true);
        gameOverImage->eventManager->addEventListener("click", [this](orva::Event*) { restart(); });
    });
    childTransform->addChild(gameOverTimeout, false);
    gameOverTimeout->start();
}

void MY_Scene_Main::fitSummaryPlaque() {
    // The lines stand left-aligned from the area's bottom edge; the plaque
    // spans them, not the whole area, so that its border is even around the
    // text. Sizes are window pixels, so the frame holds at every window size.
    float widest = 0.0f;
    for (TextLabel* line : summary->usedLines) {
        widest = std::max(widest, line->lineWidth);
    }
    const float lines = static_cast<float>(summary->usedLines.size()) * TextLabel::lineHeight(font);
    summaryPlaque->boxSizing = 0;
    summaryPlaque->setPadding(static_cast<float>(summaryBorder), static_cast<float>(summaryBorder),
                              static_cast<float>(summaryBorder), static_cast<float>(summaryBorderTop));
    // Even, so that centring puts the plaque's picture on whole pixels.
    summaryPlaque->setPixelWidth(2.0f * std::ceil(widest / 2.0f));
    // The height rounds the same way: lines totalling 45 pixels give 46, as a width of 101.3 gives
    // 102.
    summaryPlaque->setPixelHeight(2.0f * std::ceil(lines / 2.0f));
}

void MY_Scene_Main::restart() {
    const std::string key = nextSceneKey();
    // The scene is stored under a key no earlier scene used, then switched to.
    game->scenes[key] = new MY_Scene_Main(game);
    game->switchScene(key, true);
}
