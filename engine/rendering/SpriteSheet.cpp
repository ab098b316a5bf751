/*
 * A sheet keeps its texture alive with one counted reference from construction to destruction, and
 * an animation moves its frame index on by each step's delta time, carrying leftover time into the
 * next update.
 */
#include "rendering/SpriteSheet.h"

#include "core/Step.h"
#include "rendering/Texture.h"

#include <cmath>
#include <utility>

SpriteSheet::SpriteSheet(Texture* texture) : texture(texture) {
    texture->incrementReferenceCount();
}

SpriteSheet::~SpriteSheet() {
    texture->decrementAndDelete();
}

SpriteSheetAnimation::SpriteSheetAnimation(std::vector<orva::Rectangle> frames, double frameDuration)
    : frames(std::move(frames)), frameDuration(frameDuration) {}

void SpriteSheetAnimation::update(Step* step) {
    if (frames.empty()) {
        return;
    }
    if (frameDuration <= 0.0) {
        currentFrame = (currentFrame + 1) % frames.size();
        return;
    }
    frameTime += step->deltaTime;
    if (frameTime < frameDuration) {
        return;
    }
    // Computed rather than looped, so a long step over short frames costs the same.
    const double finished = std::floor(frameTime / frameDuration);
    frameTime -= finished * frameDuration;
    // Example: with a duration of 0.25 and a frameTime of 0.875 after the step, three frames have
    // finished and 0.125 is carried over; with two frames, advance is 1.
    const auto advance = static_cast<std::size_t>(std::fmod(finished, static_cast<double>(frames.size())));
    currentFrame = (currentFrame + advance) % frames.size();
}
