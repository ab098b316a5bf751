#include "HeapInUse.h"
#include "TowerGameFixture.h"
#include "X11Window.h"

#include "AssetBuilding.h"
#include "Building.h"
#include "Floor.h"
#include "MY_Game.h"
#include "MY_ResourceManager.h"
#include "MY_Scene_Main.h"

#include "app/Engine.h"
#include "app/Game.h"
#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/Scenario.h"
#include "core/Mouse.h"
#include "core/Timeout.h"
#include "core/Transform.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshInterface.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/Plane.h"
#include "rendering/Shader.h"
#include "rendering/StandardFrameBuffer.h"
#include "rendering/Texture.h"
#include "ui/TextArea.h"
#include "ui/TextLabel.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stb/stb_image.h>
#include <string>
#include <utility>
#include <vector>


namespace {

// An image of the game's own, rows top first, 4 bytes a pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

    explicit Picture(const std::string& file) {
        int channels = 0;
        pixels.reset(stbi_load((std::string(TOWER_SOURCE_DIR) + "/assets/textures/" + file).c_str(), &width,
                               &height, &channels, 4));
    }
    // (x, y) with y from the bottom, as GL reads the window.
    std::array<int, 3> at(int x, int y) const {
        const unsigned char* p = pixels.get() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
        return {p[0], p[1], p[2]};
    }
};

// Live GL objects of one kind: every name up to a fresh one is asked about.
std::size_t liveNames(GLboolean (*isName)(GLuint), GLuint top) {
    std::size_t live = 0;
    for (GLuint name = 1; name <= top + 64; ++name) {
        live += isName(name) == GL_TRUE ? 1 : 0;
    }
    return live;
}

GLboolean isTexture(GLuint n) { return glIsTexture(n); }
GLboolean isBuffer(GLuint n) { return glIsBuffer(n); }
GLboolean isVertexArray(GLuint n) { return glIsVertexArray(n); }
GLboolean isFramebuffer(GLuint n) { return glIsFramebuffer(n); }
GLboolean isRenderbuffer(GLuint n) { return glIsRenderbuffer(n); }
GLboolean isProgram(GLuint n) { return glIsProgram(n); }

struct GLCensus {
    std::size_t textures, buffers, vertexArrays, frameBuffers, renderBuffers, programs;

    static GLCensus take() {
        GLuint fresh[5] = {};
        glGenTextures(1, &fresh[0]);
        glGenBuffers(1, &fresh[1]);
        glGenVertexArrays(1, &fresh[2]);
        glGenFramebuffers(1, &fresh[3]);
        glGenRenderbuffers(1, &fresh[4]);
        glDeleteTextures(1, &fresh[0]);
        glDeleteBuffers(1, &fresh[1]);
        glDeleteVertexArrays(1, &fresh[2]);
        glDeleteFramebuffers(1, &fresh[3]);
        glDeleteRenderbuffers(1, &fresh[4]);
        const GLuint program = glCreateProgram();
        glDeleteProgram(program);
        return {liveNames(isTexture, fresh[0]),      liveNames(isBuffer, fresh[1]),
                liveNames(isVertexArray, fresh[2]),  liveNames(isFramebuffer, fresh[3]),
                liveNames(isRenderbuffer, fresh[4]), liveNames(isProgram, program)};
    }
};

} // namespace

class GameScreenTest : public TowerGameTest {
protected:
    // Mean colour distance between the window and a picture over a block
    // centred on (x, y), both read from the bottom.
    double difference(const Picture& picture, int x, int y, int radius = 4) {
        double total = 0.0;
        int count = 0;
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const auto shown = pixel(x + dx, y + dy);
                const auto expected = picture.at(x + dx, y + dy);
                for (int c = 0; c < 3; ++c) {
                    total += std::abs(static_cast<int>(shown[c]) - expected[c]);
                }
                ++count;
            }
        }
        return total / (count * 3);
    }

    static int brightness(const std::array<std::uint8_t, 4>& p) { return p[0] + p[1] + p[2]; }

    // The window's pixels of a block, 4 bytes each, rows from the bottom.
    std::vector<std::uint8_t> block(int x, int y, int width, int height) const {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    static int distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
};

// The first frame is the first tutorial page over the whole window.
TEST_F(GameScreenTest, TheFirstFrameShowsTheFirstTutorialPage) {
    start("");
    frame();
    const Picture page("tutorial-1.png");
    ASSERT_EQ(page.width, windowWidth);
    for (const auto& at : std::vector<std::pair<int, int>>{{100, 100}, {640, 360}, {1200, 650}, {300, 500}}) {
        EXPECT_LT(difference(page, at.first, at.second), 3.0) << at.first << ", " << at.second;
    }
}

// Playing, the panel strip shows the panel picture at the bottom left with
// the build buttons on it, and the 3-D view fills the rest of the window
// (the strip above the panel included) through the post-processing pass.
TEST_F(GameScreenTest, PlayingShowsThePanelStripAndTheTowerInTheView) {
    start("");
    finishTutorial();
    for (int i = 0; i < 40; ++i) {
        frame();
    }
    const Picture panel("uiPanel.png");
    // Flat parts of the panel: the info area and the log area carry no text yet.
    EXPECT_LT(difference(panel, 128, 400), 3.0);
    EXPECT_LT(difference(panel, 128, 60), 3.0);
    const Picture normalButton("btn-normal.png");
    // The first button's frame, 2 pixels in from the panel's edge and 16 down.
    const auto frameEdge = pixel(2 + 2 + 1, 512 - 16 - 2 - 16);
    const auto expected = normalButton.at(1, 16);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(frameEdge[c], expected[c], 12) << "channel " << c;
    }

    // The view: the floor in its middle stands out against the sky in its top corner.
    const auto middle = pixel(256 + (windowWidth - 256) / 2, windowHeight / 2);
    const auto sky = pixel(windowWidth - 4, windowHeight - 4);
    EXPECT_GT(std::abs(brightness(middle) - brightness(sky)) + std::abs(middle[2] - sky[2]), 60);
    EXPECT_GT(sky[2], sky[0]) << "a blue sky";
    // Above the panel the scene shows too, not a cleared window.
    const auto abovePanel = pixel(100, 700);
    EXPECT_GT(brightness(abovePanel), 30);
}

// Game over covers the window with its picture and the summary; clicks do
// nothing for a second, then one restarts the game with a fresh scene.
TEST_F(GameScreenTest, GameOverShowsItsScreenAndAClickAfterASecondRestarts) {
    start("");
    MY_Scene_Main* first = scene();
    first->tenants = 0.0f;
    finishTutorial();
    ASSERT_NE(first->gameOverImage, nullptr);
    frame();
    const Picture screen("gameOver-2.png");
    EXPECT_LT(difference(screen, 60, 60), 3.0);
    EXPECT_LT(difference(screen, 1220, 660), 3.0);
    EXPECT_EQ(first->summary->getText(), L"Floors built: 2\nFloors flooded: 0\nTrips survived: 0\n");

    click(640, 360);
    EXPECT_EQ(scene(), first) << "within the first second";
    steps(60);
    click(640, 360);
    ASSERT_NE(scene(), first);
    EXPECT_EQ(game->scenes.size(), 1u) << "the old scene is gone";
    EXPECT_EQ(game->scenes.count(game->currentSceneKey), 1u);
    EXPECT_NE(game->currentSceneKey, "game");
    EXPECT_TRUE(scene()->tutorial->visible);
    EXPECT_FALSE(scene()->tickTimeout->active);
    frame();
    EXPECT_LT(difference(Picture("tutorial-1.png"), 100, 100), 3.0);
}

// The summary stands on its plaque with an even border round its text, in
// window pixels, whatever the size of the window the game-over picture is
// stretched to, and however long its numbers are. The text is found as what
// hiding the summary takes away; the plaque's edge is where its plain fill
// ends, from the text's middle outwards.
namespace {

struct SummaryCase {
    const char* name;
    int width, height;
    int floorsFlooded, trips;
};

// Named in the test's name, not as bytes.
void PrintTo(const SummaryCase& c, std::ostream* out) {
    *out << c.name;
}

} // namespace

class GameOverSummaryTest : public GameScreenTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(GameOverSummaryTest, ThePlaqueFramesTheSummaryWithAnEvenBorder) {
    const SummaryCase& c = GetParam();
    windowWidth = c.width;
    windowHeight = c.height;
    start("");
    MY_Scene_Main* s = scene();
    s->floorsFlooded = c.floorsFlooded;
    s->trips = c.trips;
    s->tenants = 0.0f;
    finishTutorial();
    ASSERT_NE(s->gameOverImage, nullptr);
    // The cursor out of the way.
    Mouse::getInstance().mouseX = windowWidth - 40;
    Mouse::getInstance().mouseY = 40;
    frame();
    const std::vector<std::uint8_t> shown = block(0, 0, windowWidth, windowHeight);
    s->summary->setVisible(false);
    frame();
    const std::vector<std::uint8_t> bare = block(0, 0, windowWidth, windowHeight);
    s->summary->setVisible(true);
    const auto at = [&](const std::vector<std::uint8_t>& window, int x, int y) {
        const std::uint8_t* p = window.data() + (static_cast<std::size_t>(y) * windowWidth + x) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };

    int left = windowWidth, right = 0, bottom = windowHeight, top = 0;
    for (int y = 0; y < windowHeight; ++y) {
        for (int x = 0; x < windowWidth; ++x) {
            if (distance(at(shown, x, y), at(bare, x, y)) > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
        }
    }
    ASSERT_LT(left, right) << "the summary shows";
    EXPECT_GT(right - left, 60);
    EXPECT_GT(top - bottom, 30) << "three lines";
    const int midX = (left + right) / 2, midY = (bottom + top) / 2;
    const std::array<int, 3> plaque = at(bare, midX, midY);
    for (int y = bottom - 2; y <= top + 2; ++y) {
        for (int x = left - 2; x <= right + 2; ++x) {
            ASSERT_LE(distance(at(bare, x, y), plaque), 12) << "under the text at " << x << ", " << y;
        }
    }
    // Pixels from the text to the plaque's edge, or 0 when it is not within 40.
    const auto border = [&](int x, int y, int dx, int dy) {
        for (int i = 1; i <= 40; ++i) {
            if (distance(at(bare, x + i * dx, y + i * dy), plaque) > 25) {
                return i;
            }
        }
        return 0;
    };
    const int toLeft = border(left, midY, -1, 0), toRight = border(right, midY, 1, 0);
    const int below = border(midX, bottom, 0, -1), above = border(midX, top, 0, 1);
    for (const int side : {toLeft, toRight, below, above}) {
        EXPECT_GE(side, 6) << "left " << toLeft << ", right " << toRight << ", below " << below << ", above "
                           << above;
        EXPECT_LE(side, 20);
    }
    EXPECT_LE(std::abs(toLeft - toRight), 3);
    EXPECT_LE(std::abs(below - above), 4);
    // The plaque is centred in the window right of the panel strip.
    EXPECT_LE(std::abs((left - toLeft + right + toRight) / 2 - (MY_Scene_Main::panelWidth + windowWidth) / 2), 3);
    EXPECT_LE(std::abs((bottom - below + top + above) / 2 - windowHeight / 2), 3);
    if (c.trips < 10) {
        // The summary of a short game shows its plaque's picture pixel for pixel.
        const Texture* picture = MY_ResourceManager::scenario->getTexture("summaryPlaque")->texture;
        EXPECT_EQ(s->summaryPlaque->getWidth(true, false), static_cast<float>(picture->width));
        EXPECT_EQ(s->summaryPlaque->getHeight(true, false), static_cast<float>(picture->height));
    }
}

INSTANTIATE_TEST_SUITE_P(Summaries, GameOverSummaryTest,
                         ::testing::Values(SummaryCase{"ShortGameAtTheDefaultWindowOfAFullHdMonitor", 1728, 972, 0, 0},
                                           SummaryCase{"LongGameAtTheTestWindow", 1280, 720, 56, 1234}),
                         [](const ::testing::TestParamInfo<SummaryCase>& info) { return info.param.name; });

// A long building description is cut to the info box: the button row above
// it looks as it does under a short one, and its buttons still answer.
TEST_F(GameScreenTest, ALongDescriptionStaysInTheInfoBoxBelowTheButtons) {
    start("");
    finishTutorial();
    // The third button ("room") of the row 16 pixels below the panel's top.
    const double roomX = 2 + 2 * 36 + 2 + 16;
    const double buttonY = 512 - 16 - 2 - 16;
    click(roomX, buttonY);
    frame();
    const std::vector<std::uint8_t> row = block(0, 458, 256, 54);
    EXPECT_EQ(scene()->selectedBuilding, "room");

    std::string description;
    for (int i = 0; i < 40; ++i) {
        description += "A room so long in the telling that it never ends. ";
    }
    MY_ResourceManager::getBuilding("room")->description = description;
    click(roomX, buttonY);
    frame();
    EXPECT_TRUE(block(0, 458, 256, 54) == row) << "nothing is drawn over the buttons";
    click(roomX + 36, buttonY);
    EXPECT_EQ(scene()->selectedBuilding, "stairs");
}

// A word wider than the info box is broken over its lines: the effect lines
// above it stay whole and the text after it shows; a description longer than
// the box ends in three full stops.
TEST_F(GameScreenTest, AWordWiderThanTheInfoBoxIsBrokenAndTheEffectsStayWhole) {
    start("");
    finishTutorial();
    AssetBuilding* supplies = MY_ResourceManager::getBuilding("supplies");
    const auto wordOf = [](std::size_t letters) {
        std::string word;
        for (std::size_t i = 0; i < letters; ++i) {
            word += static_cast<char>('a' + i % 26);
        }
        return word;
    };
    std::string longText;
    for (int i = 0; i < 30; ++i) {
        longText += "The food the boat brings back. ";
    }
    const struct {
        const char* name;
        std::string text;
        const char* ending; // of the last line shown
    } cases[] = {
        {"a word of 40 letters", "Before " + wordOf(40) + " the food the boat brings back.", "back."},
        {"a word of 68 letters", wordOf(68) + " then the food the boat brings back.", "back."},
        {"a word of 68 letters in a long text", wordOf(68) + " " + longText, "..."},
    };
    // The sixth button ("supplies") of the row 16 pixels below the panel's top.
    const double suppliesX = 2 + 5 * 36 + 2 + 16;
    const double buttonY = MY_Scene_Main::panelHeight - 16 - 2 - 16;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        supplies->description = AssetBuilding::describeEffects(supplies->cost, supplies->weight, supplies->capacity,
                                                               supplies->foodGen, supplies->moraleGen,
                                                               supplies->moneyGen, c.text);
        click(suppliesX, buttonY);
        ASSERT_EQ(scene()->selectedBuilding, "supplies");
        TextArea* info = scene()->infoText;
        std::vector<std::wstring> lines;
        std::wstring shown;
        for (TextLabel* line : info->usedLines) {
            lines.push_back(line->textDisplayed);
            EXPECT_LE(line->getContentsWidth(), info->getWidth(false, false)) << "within the box";
            for (const wchar_t ch : line->textDisplayed) {
                if (ch != L'\n') {
                    shown += ch;
                }
            }
        }
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(std::vector<std::wstring>(lines.begin(), lines.begin() + 5),
                  (std::vector<std::wstring>{L"supplies:\n", L"-20 money\n", L"-1.5 buoyancy\n", L"+4 food/trip\n",
                                             L"\n"}));
        const std::wstring word = TextLabel::widen(c.text.substr(0, c.text.find(' ', 10)));
        EXPECT_NE(shown.find(word), std::wstring::npos) << "the long word, whole over its lines";
        const std::wstring ending = TextLabel::widen(c.ending);
        ASSERT_GE(lines.back().size(), ending.size());
        EXPECT_EQ(lines.back().substr(lines.back().size() - ending.size()), ending);
    }
}

// The view is drawn into its frame buffer only while no opaque picture covers
// the whole window: under the tutorial and the game-over screen it could not
// show. A page that lets light through keeps the view drawn. One game goes
// through the screens in turn.
TEST_F(GameScreenTest, TheViewIsDrawnOnlyWhileNoPictureCoversTheWindow) {
    enum class Screen { Tutorial, SeeThroughPage, Playing, GameOver };
    struct Case {
        const char* name;
        Screen screen;
        bool drawn;
    };
    const Case cases[] = {
        {"the tutorial", Screen::Tutorial, false},
        {"a tutorial page with transparency", Screen::SeeThroughPage, true},
        {"the game", Screen::Playing, true},
        {"the game-over screen", Screen::GameOver, false},
    };
    // Small, to keep the game quick under the sanitizers.
    windowWidth = 400;
    windowHeight = 300;
    gamesSmallestWindow = false;
    start("");
    MeshInterface* page = scene()->tutorial->background->mesh;
    const GLubyte marker[4] = {255, 0, 255, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.screen == Screen::SeeThroughPage) {
            page->popTexture();
            page->pushTexture(MY_ResourceManager::scenario->getTexture("transparent")->texture);
        } else if (c.screen == Screen::Playing) {
            finishTutorial();
        } else if (c.screen == Screen::GameOver) {
            scene()->tenants = 0.0f;
            step();
            ASSERT_NE(scene()->gameOverImage, nullptr);
        }
        frame();
        StandardFrameBuffer* view = scene()->frameBuffer;
        view->bindFrameBuffer();
        glClearColor(marker[0] / 255.0f, marker[1] / 255.0f, marker[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        FrameBufferInterface::popFramebuffer();
        frame();
        std::unique_ptr<unsigned char, void (*)(void*)> pixels(view->getPixelData(0), std::free);
        const unsigned char* middle = pixels.get() + (static_cast<std::size_t>(view->height / 2) * view->width +
                                                      256 + (view->width - 256) / 2) * 4;
        EXPECT_EQ(!std::equal(marker, marker + 3, middle), c.drawn);
    }
}

// The water rising past the deck of the floor in view, the first and the one
// above it: at every level the deck shows whole (up to the water's own
// height) or the water covers it whole, never the two in patches. Read at the
// middle of every empty cell that nothing else stands in front of.
TEST_F(GameScreenTest, TheWaterMeetsADeckCleanlyAtEveryLevel) {
    windowWidth = MY_Scene_Main::minimumWindowWidth;
    windowHeight = MY_Scene_Main::minimumWindowHeight;
    start("");
    finishTutorial();
    MY_Scene_Main* s = scene();
    // The clock stopped: the water stays where it is put; the cursor is hidden.
    s->pause();
    Transform* water = s->water->firstParent();
    // The deck is wood, the water and the sky through it blue.
    enum class Seen { Deck, Water, Other };
    const auto seenAt = [&](glm::ivec2 cell) {
        const glm::vec3 at = cellOnScreen(cell.x, cell.y);
        const auto p = pixel(static_cast<int>(at.x), static_cast<int>(at.y));
        return p[0] > p[2] + 20 ? Seen::Deck : p[2] > p[0] + 20 ? Seen::Water : Seen::Other;
    };
    ASSERT_EQ(s->floors.size(), 2u);
    for (const unsigned viewed : {0u, 1u}) {
        SCOPED_TRACE("floor " + std::to_string(viewed));
        s->setViewedFloor(viewed);
        // The floors' pop-in done.
        steps(60);
        // Storeys are one high and start on the foundation.
        const float deck = s->foundationHeight + static_cast<float>(s->floorsFlooded + static_cast<int>(viewed));
        const auto showWaterAt = [&](float above) {
            water->translate(0.0f, deck + above, 0.0f, false);
            frame();
        };

        std::vector<glm::ivec2> cells;
        for (int x = 0; x < Floor::size; ++x) {
            for (int z = 0; z < Floor::size; ++z) {
                if (s->floors[viewed]->cells[x][z]->building->flat) {
                    cells.emplace_back(x, z);
                }
            }
        }
        // Far below and far above the deck, every cell open to view shows it and then the water.
        showWaterAt(-0.3f);
        std::vector<Seen> farBelow;
        for (const glm::ivec2& cell : cells) {
            farBelow.push_back(seenAt(cell));
        }
        showWaterAt(0.3f);
        std::vector<glm::ivec2> open;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (farBelow[i] == Seen::Deck && seenAt(cells[i]) == Seen::Water) {
                open.push_back(cells[i]);
            }
        }
        ASSERT_GE(open.size(), 20u);

        // By as little as the water moves in one update (0.005) and less, and at its very height.
        for (const float above : {-0.05f, -0.01f, -0.002f, 0.0f, 0.002f, 0.005f, 0.01f, 0.05f}) {
            SCOPED_TRACE("water " + std::to_string(above) + " above the deck");
            showWaterAt(above);
            const Seen expected = above <= 0.0f ? Seen::Deck : Seen::Water;
            std::vector<std::string> otherwise;
            for (const glm::ivec2& cell : open) {
                if (seenAt(cell) != expected) {
                    otherwise.push_back("(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")");
                }
            }
            EXPECT_EQ(otherwise, std::vector<std::string>{}) << "of " << open.size() << " cells";
        }
    }
}

// Forty games ended and restarted in one process leave the GL objects, the
// shaders and the heap where they were: a scene left behind is megabytes, and
// what the heap holds may not grow by more than a few kilobytes a game.
TEST_F(GameScreenTest, RestartingFortyTimesGrowsNothing) {
    // Small, to keep forty games quick under the sanitizers.
    windowWidth = 400;
    windowHeight = 300;
    gamesSmallestWindow = false;
    start();
    std::string lastKey = game->currentSceneKey;
    // Every twentieth game is drawn as well: what only drawing makes (the
    // labels' images, the frame buffer's attachments, the programs' first
    // use) is counted exactly then; compiling every game's programs would take
    // minutes under the sanitizers.
    const auto endAndRestart = [&](bool draw) {
        MY_Scene_Main* s = scene();
        s->selectBuilding("room");
        s->tenants = 0.0f;
        s->tick(nullptr);
        s->tickTimeout->start();
        step();
        ASSERT_NE(s->gameOverImage, nullptr);
        ASSERT_FALSE(s->turnSteps.empty()) << "steps left over for the scene to delete";
        if (draw) {
            frame();
        }
        s->restart();
        step();
        ASSERT_NE(scene(), s);
        ASSERT_NE(game->currentSceneKey, lastKey);
        lastKey = game->currentSceneKey;
        // The capture's own records are not the game's heap.
        log.clear();
    };
    for (int i = 0; i < 3; ++i) {
        endAndRestart(true);
    }
    frame();
    const GLCensus before = GLCensus::take();
    const std::size_t shaders = Shader::allShaders.size();
    const auto sharedTextures = []() {
        std::size_t count = 0;
        for (const char* id : {"cube", "boat", "foundation", "water"}) {
            count += MY_ResourceManager::scenario->getMesh(id)->meshes.front()->textures.size();
        }
        return count;
    };
    const std::size_t texturesOfSharedMeshes = sharedTextures();
    const double allowed = 3.0 * 1024.0 * 1024.0;
    {
        // Even one scene left behind would show.
        const std::size_t withOne = heapInUse();
        auto* extra = new MY_Scene_Main(game);
        const double sceneBytes = static_cast<double>(heapInUse()) - static_cast<double>(withOne);
        delete extra;
        EXPECT_GT(sceneBytes, allowed);
    }
    const std::size_t heap = heapInUse();
    // What the heap holds after each game. Drawing moves the driver's own
    // pools by megabytes, so the growth a game is read only from one undrawn
    // game to the next: there what the heap holds moves by bytes.
    double heldBefore = 0.0;
    bool undrawnBefore = false; // the game before was undrawn; there is none before the first
    double undrawnGrowth = 0.0;
    int undrawnGames = 0;
    for (int i = 0; i < 40; ++i) {
        const bool draw = i % 20 == 19;
        endAndRestart(draw);
        if (HasFatalFailure()) {
            return;
        }
        const double held = static_cast<double>(heapInUse());
        if (!draw && undrawnBefore) {
            undrawnGrowth += held - heldBefore;
            ++undrawnGames;
        }
        heldBefore = held;
        undrawnBefore = !draw;
    }
    ASSERT_GE(undrawnGames, 30);
    EXPECT_LT(undrawnGrowth / undrawnGames, 4.0 * 1024.0) << "bytes a game, over " << undrawnGames << " games";
    frame();
    const GLCensus after = GLCensus::take();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.buffers, before.buffers);
    EXPECT_EQ(after.vertexArrays, before.vertexArrays);
    EXPECT_EQ(after.frameBuffers, before.frameBuffers);
    EXPECT_EQ(after.renderBuffers, before.renderBuffers);
    EXPECT_EQ(after.programs, before.programs);
    EXPECT_EQ(Shader::allShaders.size(), shaders);
    EXPECT_EQ(game->scenes.size(), 1u);
    // The last game's cursor showed a room; the new one starts as the plain slab.
    EXPECT_EQ(scene()->buildCursor->mesh->vertices.size(),
              MY_ResourceManager::scenario->getMesh("cube")->meshes.front()->vertices.size());
    EXPECT_EQ(sharedTextures(), texturesOfSharedMeshes);
    // With the drawn games, the driver's own pools move by a megabyte or so over the run.
    const double grown = static_cast<double>(heapInUse()) - static_cast<double>(heap);

    EXPECT_LT(grown, allowed) << "bytes";
}

// The build panel keeps its size at the bottom left. Started as the entry
// function starts it, a window asked lower than the panel opens at the game's
// smallest window instead, with a warning, and asks its window manager to keep
// it at least that large; where none does (as under bare Xvfb), a window made
// smaller is put back. The build buttons on the panel's top row stay within
// the window and answer the cursor.
TEST_F(GameScreenTest, ASmallWindowIsRaisedSoThatTheBuildButtonsStayWithinReach) {
    windowWidth = 640;
    windowHeight = 400;
    start("");
    const std::pair<int, int> smallest(MY_Scene_Main::minimumWindowWidth, MY_Scene_Main::minimumWindowHeight);
    EXPECT_EQ(windowSizeInGlfw(orva::window), smallest);
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "Settings file \"data/config.json\": \"resolution\" 640 x 400 is smaller than the game's "
                              "smallest window (640 x 512); the window opens at 640 x 512."});
    const WindowSizeHint kept = windowMinimumSize(orva::window);
    EXPECT_EQ(kept.width, 640);
    EXPECT_EQ(kept.height, 512);

    // The player drags the window to 400 x 300.
    resizeWindow(orva::window, 400, 300);
    waitForWindowSize(orva::window, smallest);
    EXPECT_EQ(windowSizeInGlfw(orva::window), smallest);
    EXPECT_EQ(windowSizeOnServer(orva::window), smallest);

    windowHeight = windowSizeInGlfw(orva::window).second;
    finishTutorial();
    // Each button, 2 pixels in and 16 down from the panel's top, under the
    // cursor as the player moves it: the mouse keeps it within the window.
    const double buttonY = MY_Scene_Main::panelHeight - 16 - 2 - 16;
    ASSERT_LT(buttonY + 16, windowHeight);
    const char* const types[] = {"support", "balloon", "room", "stairs", "foodcourt", "supplies", "empty"};
    for (int i = 0; i < 7; ++i) {
        const double buttonX = 2 + i * 36 + 2 + 16;
        ASSERT_LT(buttonX + 16, windowWidth);
        click(buttonX, buttonY);
        EXPECT_EQ(scene()->selectedBuilding, types[i]);
    }
    EXPECT_TRUE(errors().empty());
}

// A window no wider than the panel strip leaves the view no room: nothing
// divides by zero, no viewport goes negative, and clicks there find a cell.
TEST_F(GameScreenTest, AWindowNoWiderThanThePanelDrawsWithoutAView) {
    windowWidth = 200;
    windowHeight = 600;
    gamesSmallestWindow = false;
    start();
    finishTutorial();
    frame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], windowWidth);
    EXPECT_EQ(MY_Scene_Main::viewWidth(windowWidth), 1);
    EXPECT_EQ(MY_Scene_Main::viewWidth(256), 1);
    EXPECT_EQ(MY_Scene_Main::viewWidth(1280), 1024);
    EXPECT_TRUE(std::isfinite(scene()->gameCamera->top));
    const glm::ivec3 cell = scene()->pickCell();
    EXPECT_LT(std::abs(cell.x), 1000000);
    EXPECT_TRUE(errors().empty());
}
