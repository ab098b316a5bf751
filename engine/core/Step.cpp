#include "core/Step.h"

#include "core/Configuration.h"

#include <GLFW/glfw3.h>

namespace orva {

Step step;
double lastTimestamp = 0.0;
double deltaRatio = 0.0;

namespace {
double glfwTime() {
    return glfwGetTime();
}
} // namespace

TimeSource timeSource = glfwTime;

double currentTime() {
    return timeSource();
}

void updateStep() {
    // Configuration::load already refuses a rate outside its range; this keeps
    // the loop sound for a configuration that was never loaded or was set in
    // code: a step is never more than a second away, so the loop always comes
    // round to see a window close.
    const double fps = Configuration::isUsableFps(config.fps) ? config.fps : Configuration::defaultFps;
    const double target = 1.0 / fps;

    const double now = currentTime();
    double delta = now - lastTimestamp;
    double ratio = delta / target;
    deltaRatio = ratio;
    // A long stall is felt as exactly one step.
    if (ratio > 1.0) {
        ratio = 1.0;
        deltaRatio = 1.0;
        delta = target;
    }
    lastTimestamp = now;

    step.reverse = !(delta >= 0.0);
    step.cycles += 1;
    step.targetFrameDuration = target;
    step.time = now;
    step.deltaRatio = ratio;
    step.lastTimestamp = now;
    step.deltaTime = delta;
}

} // namespace orva
