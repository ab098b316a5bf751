/*
 * Exercises Timeout, a node that adds step.deltaTime until it reaches a target and reports through
 * its own event manager. Each update first delivers the events queued since the last one,
 * including any queued while delivering, then counts and queues new ones, so listeners hear of a
 * change one update after it happens. start queues "start", counting queues "progress" only while
 * a listener for it exists, and reaching the target queues a final progress of 1 and "complete",
 * whose listener is the completion function. The fixture records every delivered event as text.
 */
#include "core/Timeout.h"

#include "core/Step.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives one Timeout with hand-made steps and records what each update delivers.
class TimeoutTest : public ::testing::Test {
protected:
    std::vector<std::string> delivered;
    int completions = 0;
    Step step;
    std::unique_ptr<Timeout> timeout;

    // 0.25 s per step keeps the fractions exact: four counting updates cover a 1 s target.
    void SetUp() override { step.deltaTime = 0.25; }

    void make(double targetSeconds, bool listenToProgress, orva::EventManager::Listener onComplete = nullptr) {
        // The completion function counts completions and can run an extra action, such as a
        // restart, while "complete" is being delivered.
        timeout = std::make_unique<Timeout>(targetSeconds, [this, onComplete](orva::Event* e) {
            delivered.push_back(e->type);
            ++completions;
            if (onComplete) {
                onComplete(e);
            }
        });
        timeout->eventManager->addEventListener("start", [this](orva::Event* e) { delivered.push_back(e->type); });
        if (listenToProgress) {
            listenToProgressEvents();
        }
    }

    void listenToProgressEvents() {
        timeout->eventManager->addEventListener("progress", [this](orva::Event* e) {
            std::ostringstream text;
            text << "progress " << e->floatData.at("progress");
            delivered.push_back(text.str());
        });
    }

    // Clears the record first, so the result holds only what this one update delivered.
    std::vector<std::string> update() {
        delivered.clear();
        timeout->update(&step);
        return delivered;
    }
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(TimeoutTest, DeliversEachEventOneUpdateAfterRaisingIt) {
    make(1.0, true);
    timeout->start();
    EXPECT_TRUE(timeout->active);
    EXPECT_TRUE(delivered.empty()) << "start must not call a listener";

    struct Expected {
        Texts delivered;
        double elapsed;
        bool complete;
        int completions;
    };
    // Update 1 delivers start and counts to 0.25, queueing progress 0.25; update 4 counts to 1.0,
    // sets complete and queues progress 1 and complete, which update 5 delivers; update 6 has
    // nothing left and counts no further.
    const std::vector<Expected> updates = {
        {{"start"}, 0.25, false, 0},
        {{"progress 0.25"}, 0.5, false, 0},
        {{"progress 0.5"}, 0.75, false, 0},
        {{"progress 0.75"}, 1.0, true, 0},
        {{"progress 1", "complete"}, 1.0, true, 1},
        {{}, 1.0, true, 1},
    };
    for (std::size_t i = 0; i < updates.size(); ++i) {
        SCOPED_TRACE("update " + std::to_string(i + 1));
        EXPECT_EQ(update(), updates[i].delivered);
        EXPECT_DOUBLE_EQ(timeout->elapsedSeconds, updates[i].elapsed);
        EXPECT_EQ(timeout->complete, updates[i].complete);
        // active stays true after completion; the complete flag alone keeps elapsedSeconds at the
        // target.
        EXPECT_TRUE(timeout->active);
        EXPECT_EQ(completions, updates[i].completions);
    }
}

TEST_F(TimeoutTest, ProgressIsTheElapsedFractionCappedAtOne) {
    make(1.0, true);
    step.deltaTime = 0.4;
    timeout->start();
    update();
    EXPECT_EQ(update(), (Texts{"progress 0.4"}));
    EXPECT_EQ(update(), (Texts{"progress 0.8"}));
    // 1.2 s of 1.0 s: capped, and complete in the same update as counted.
    EXPECT_EQ(update(), (Texts{"progress 1", "complete"}));
    EXPECT_DOUBLE_EQ(timeout->elapsedSeconds, 1.0) << "completion sets the elapsed time to the target";
}

TEST_F(TimeoutTest, CreatesProgressEventsOnlyWhileSomeoneListens) {
    make(1.0, false);
    timeout->start();
    EXPECT_EQ(update(), (Texts{"start"}));
    // Without a progress listener, counting queues no progress event at all.
    EXPECT_TRUE(timeout->eventManager->queue.empty()) << "a progress event was queued for nobody";
    EXPECT_EQ(update(), Texts{});
    EXPECT_TRUE(timeout->eventManager->queue.empty());

    listenToProgressEvents();
    // Counting reaches 0.75 here, and the listener just added makes this the first progress event
    // queued.
    update();
    ASSERT_EQ(timeout->eventManager->queue.size(), 1u);
    EXPECT_EQ(timeout->eventManager->queue.front()->type, "progress");
    // The queued event refers back to the manager that will deliver it.
    EXPECT_EQ(timeout->eventManager->queue.front()->manager, timeout->eventManager);
    EXPECT_EQ(update(), (Texts{"progress 0.75"}));
    EXPECT_EQ(update(), (Texts{"progress 1", "complete"}));
}

TEST_F(TimeoutTest, RestartRunsAFinishedTimeoutAgainFromZero) {
    make(0.5, true);
    timeout->start();
    update();
    update();
    EXPECT_EQ(update(), (Texts{"progress 1", "complete"}));
    ASSERT_EQ(completions, 1);

    timeout->restart();
    EXPECT_TRUE(timeout->active);
    EXPECT_FALSE(timeout->complete);
    EXPECT_EQ(timeout->elapsedSeconds, 0.0);
    EXPECT_EQ(update(), (Texts{"start"}));
    EXPECT_EQ(update(), (Texts{"progress 0.5"}));
    EXPECT_EQ(update(), (Texts{"progress 1", "complete"}));
    EXPECT_EQ(completions, 2);
}

TEST_F(TimeoutTest, RestartWhileRunningStartsOverAtZero) {
    make(1.0, true);
    timeout->start();
    update();
    update();
    ASSERT_DOUBLE_EQ(timeout->elapsedSeconds, 0.5);

    timeout->restart();
    EXPECT_EQ(timeout->elapsedSeconds, 0.0);
    // The progress 0.5 queued before the restart is still delivered, ahead of the new start, and
    // counting begins again from zero in the same update.
    EXPECT_EQ(update(), (Texts{"progress 0.5", "start"}));
    EXPECT_DOUBLE_EQ(timeout->elapsedSeconds, 0.25);
    update();
    update();
    update();
    EXPECT_EQ(update(), (Texts{"progress 1", "complete"}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TimeoutTest, RestartFromTheCompletionFunctionRepeats) {
    make(0.5, false, [this](orva::Event*) { timeout->restart(); });
    timeout->start();
    // Update 3 delivers complete, whose function restarts the timeout; the start it queues is
    // delivered in that same update and counting resumes at 0.25, so update 5 completes again.
    const std::vector<Texts> updates = {
        {"start"}, {}, {"complete", "start"}, {}, {"complete", "start"},
    };
    for (std::size_t i = 0; i < updates.size(); ++i) {
        SCOPED_TRACE("update " + std::to_string(i + 1));
        EXPECT_EQ(update(), updates[i]);
    }
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(timeout->complete);
}

TEST_F(TimeoutTest, TriggerFinishesEarly) {
    make(1.0, true);
    timeout->start();
    update();
    timeout->trigger();
    EXPECT_TRUE(timeout->complete);
    // trigger sets the elapsed time to the target and queues complete at once; the progress 0.25
    // queued by the earlier update is still delivered first.
    EXPECT_EQ(timeout->elapsedSeconds, 1.0);
    EXPECT_EQ(update(), (Texts{"progress 0.25", "complete"}));
    EXPECT_EQ(update(), Texts{});
    EXPECT_EQ(completions, 1);
}

TEST_F(TimeoutTest, TriggerBeforeStartCompletesAndNeverCounts) {
    make(1.0, true);
    timeout->trigger();
    EXPECT_TRUE(timeout->complete);
    EXPECT_FALSE(timeout->active);
    // complete is delivered even though the timeout was never started.
    EXPECT_EQ(update(), (Texts{"complete"}));

    timeout->start(); // it was not active, so it still announces the start
    EXPECT_EQ(update(), (Texts{"start"}));
    EXPECT_EQ(update(), Texts{});
    // Started after completing, the timeout neither counts on nor completes a second time.
    EXPECT_EQ(timeout->elapsedSeconds, 1.0);
    EXPECT_EQ(completions, 1);
}

TEST_F(TimeoutTest, StartTwiceAnnouncesOnceAndKeepsCounting) {
    make(1.0, true);
    timeout->start();
    timeout->start();
    // A start while already active queues nothing and does not reset the count.
    EXPECT_EQ(update(), (Texts{"start"}));
    timeout->start();
    EXPECT_EQ(update(), (Texts{"progress 0.25"}));
    EXPECT_DOUBLE_EQ(timeout->elapsedSeconds, 0.5);
}

TEST_F(TimeoutTest, IdleTimeoutDoesNotCount) {
    make(1.0, true);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(update(), Texts{});
    }
    EXPECT_EQ(timeout->elapsedSeconds, 0.0);
    EXPECT_FALSE(timeout->complete);
}

TEST_F(TimeoutTest, TargetOfZeroOrLessCompletesOnTheFirstCountWithProgressOne) {
    for (double target : {0.0, -1.0}) {
        SCOPED_TRACE("target " + std::to_string(target));
        step.deltaTime = target == 0.0 ? 0.0 : 0.25; // 0 / 0 must not become a NaN fraction
        make(target, true);
        timeout->start();
        EXPECT_EQ(update(), (Texts{"start"}));
        EXPECT_TRUE(timeout->complete);
        // The final progress is reported as 1 rather than elapsed over target, and with a target
        // of -1 the elapsed time is set to -1.
        EXPECT_EQ(update(), (Texts{"progress 1", "complete"}));
        EXPECT_EQ(timeout->elapsedSeconds, target);
        // make replaces the timeout, so only the completion counter carries over between cases.
        completions = 0;
    }
}

TEST(Timeout, IsAChildAndUpdatableNodeThatFreesUndeliveredEvents) {
    int completions = 0;
    Node* node = new Timeout(0.25, [&](orva::Event*) { ++completions; });
    ASSERT_NE(node->asNodeChild, nullptr);
    ASSERT_NE(node->asNodeUpdatable, nullptr);
    EXPECT_EQ(node->nodeType, NodeType::Node | NodeType::Child | NodeType::Updatable);

    Step step;
    step.deltaTime = 0.25;
    auto* timeout = dynamic_cast<Timeout*>(node);
    ASSERT_NE(timeout, nullptr);
    timeout->eventManager->addEventListener("progress", [](orva::Event*) {});
    timeout->start();
    node->asNodeUpdatable->update(&step);
    EXPECT_TRUE(timeout->complete);
    // The single update delivered start and reached the target, queueing progress and complete;
    // deleting through the Node pointer must free both without calling the completion function.
    EXPECT_EQ(timeout->eventManager->queue.size(), 2u);
    delete node; // the sanitizers check that the queued progress and complete go with it
    EXPECT_EQ(completions, 0);
}
