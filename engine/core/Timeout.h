#pragma once

#include "core/EventManager.h"
#include "core/NodeChild.h"
#include "core/NodeUpdatable.h"

// A count-down timer. It reports "start", "progress" and "complete" on its own
// manager, each delivered at its next update; it runs only while updated.
class Timeout : public virtual NodeChild, public virtual NodeUpdatable {
public:
    bool complete = false;
    bool active = false;
    double elapsedSeconds = 0.0;
    double targetSeconds;
    orva::EventManager* eventManager;

    // onComplete listens to "complete".
    Timeout(double targetSeconds, orva::EventManager::Listener onComplete);
    Timeout(const Timeout&) = delete;
    Timeout& operator=(const Timeout&) = delete;
    ~Timeout() override;

    virtual void start();
    // Finishes now, whether or not the time is up.
    virtual void trigger();
    // Runs again from zero, whether finished or running.
    void restart();

    void update(Step* step) override;
};
