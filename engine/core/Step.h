#pragma once

#include "core/Node.h"

#include <cstdint>

// The record of the current frame that every update receives.
class Step : public Node {
public:
    double targetFrameDuration = 0.0;
    double time = 0.0;
    double deltaRatio = 0.0;
    double lastTimestamp = 0.0;
    double deltaTime = 0.0;
    std::uint64_t cycles = 0;
    bool reverse = false;
};

namespace orva {

extern Step step;
extern double lastTimestamp;
extern double deltaRatio;

// The clock the loop and the step read; GLFW's timer unless a test swaps it.
using TimeSource = double (*)();
extern TimeSource timeSource;
double currentTime();

// Fills orva::step for one loop step.
void updateStep();

} // namespace orva
