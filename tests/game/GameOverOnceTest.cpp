#include "TowerGameFixture.h"

#include "MY_Game.h"
#include "MY_Scene_Main.h"

#include "core/Timeout.h"
#include "rendering/MeshEntity.h"
#include "ui/TextArea.h"
#include "ui/UILayer.h"

#include <functional>
#include <string>

class GameOverOnceTest : public TowerGameTest {
protected:
    // The pictures of game over shown in the scene's layer.
    int gameOverPictures(MY_Scene_Main* s) {
        int count = 0;
        s->uiLayer->eachChildElement([&](NodeUI* element, Transform*) {
            count += imageOf(element).rfind("gameOver-", 0) == 0 ? 1 : 0;
        });
        return count;
    }

    // Plays a game to its end by way of reachEnd, then checks that it is over
    // once: one picture, one summary, the clock stopped for good, and one
    // click after a second building one new game.
    void expectOverOnce(const std::function<void(MY_Scene_Main*)>& reachEnd) {
        MY_Scene_Main* s = scene();
        reachEnd(s);
        ASSERT_NE(s->gameOverImage, nullptr);
        NodeUI* picture = s->gameOverImage;
        const int trips = s->trips;
        const std::wstring summary = s->summary->getText();

        steps(70); // past the second after which a click restarts
        EXPECT_EQ(s->gameOverImage, picture);
        EXPECT_EQ(gameOverPictures(s), 1);
        EXPECT_FALSE(s->tickTimeout->active);
        EXPECT_FALSE(s->buildCursor->visible);
        EXPECT_EQ(s->trips, trips);
        EXPECT_EQ(s->summary->getText(), summary);
        EXPECT_NE(summary.find(L"Trips survived: " + std::to_wstring(trips) + L"\n"), std::wstring::npos);

        click(640, 360);
        EXPECT_NE(scene(), s);
        EXPECT_EQ(game->scenes.size(), 1u) << "no second new game left behind";
    }
};

// The end found in the update right after a turn's clock completed (a turn
// step ran the last tenant off): the completion is still delivered, as timers
// deliver what they queued, and must not start the clock again.
TEST_F(GameOverOnceTest, AGameEndedInTheUpdateAfterATurnIsOverOnce) {
    start();
    finishTutorial();
    expectOverOnce([this](MY_Scene_Main* s) {
        for (int i = 0; i < 10000 && !s->tickTimeout->complete; ++i) {
            step();
        }
        ASSERT_TRUE(s->tickTimeout->complete) << "the clock's completion is queued, not yet delivered";
        s->tenants = 0.0f;
        step();
    });
}

// With no starting tenant the game is over in the constructor's own update,
// before the tutorial's third click, which must not start the clock.
TEST_F(GameOverOnceTest, AGameWithoutStartingTenantsIsOverOnceAfterTheTutorial) {
    std::string stats = scriptedStats;
    stats.replace(stats.find("\"tenants\": 2"), 12, "\"tenants\": 0");
    start(stats);
    expectOverOnce([this](MY_Scene_Main* s) {
        ASSERT_NE(s->gameOverImage, nullptr) << "over at once";
        finishTutorial();
        EXPECT_FALSE(s->tutorial->visible);
    });
}
