/*
 * Counts step->deltaTime while active and not complete, fires "complete" once the elapsed time
 * reaches the target, and queues a "progress" event on each counting update that has listeners.
 * Events go through an EventManager the timer allocates and deletes, and that manager is updated
 * at the top of every update.
 */
#include "core/Timeout.h"

#include "core/Step.h"

Timeout::Timeout(double targetSeconds, orva::EventManager::Listener onComplete)
    : targetSeconds(targetSeconds), eventManager(new orva::EventManager()) {
    eventManager->addEventListener("complete", std::move(onComplete));
}

Timeout::~Timeout() {
    delete eventManager;
}

// Repeated calls on a running timer are ignored; restart clears active first so "start" fires
// again.
void Timeout::start() {
    if (!active) {
        eventManager->triggerEvent("start");
        active = true;
    }
}

// Checks neither flag, so each call fires "complete" again.
void Timeout::trigger() {
    complete = true;
    elapsedSeconds = targetSeconds;
    eventManager->triggerEvent("complete");
}

void Timeout::restart() {
    complete = false;
    active = false;
    elapsedSeconds = 0.0;
    start();
}

void Timeout::update(Step* step) {
    eventManager->update(step);
    if (complete || !active) {
        return;
    }
    // E.g. a 2 s target with 0.5 s steps reports 0.25, 0.5, 0.75 and 1, and the fourth counting
    // update completes.
    elapsedSeconds += step->deltaTime;

    auto progressListeners = eventManager->listeners.find("progress");
    if (progressListeners != eventManager->listeners.end() && !progressListeners->second.empty()) {
        // Reached time reads as 1 also for a target of 0 or less, where the
        // quotient would be infinite, undefined or negative.
        double fraction = elapsedSeconds >= targetSeconds ? 1.0 : elapsedSeconds / targetSeconds;
        // Queued rather than triggered, so listeners get it in a later manager update.
        auto* progress = new orva::Event("progress");
        progress->setFloatData("progress", static_cast<float>(fraction));
        progress->manager = eventManager;
        eventManager->queue.push_back(progress);
    }

    if (elapsedSeconds >= targetSeconds) {
        trigger();
    }
}
