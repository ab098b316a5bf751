#include "ui/TextLabelControlled.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

TextLabelControlled::TextLabelControlled(float* target, float min, float max, BulletWorld* world, Font* font,
                                         Shader* textShader)
    : TextLabel(world, font, textShader),
      target(target),
      min(min),
      max(max),
      value(*target + 1.0f),
      lastValue(*target + 1.0f) {}

void TextLabelControlled::update(Step* step) {
    value = *target;
    if (value < min) {
        value = min;
    } else if (value > max) {
        value = max;
    }
    // Not a number differs from every number (and the same from itself): a
    // target that was not a number for a while shows again once it is one.
    const bool moved = std::isnan(value) != std::isnan(lastValue) ||
                       std::fabs(value - lastValue) > std::numeric_limits<float>::epsilon();
    if (!valueShown || moved) {
        std::wostringstream built;
        built << prefix << std::fixed << std::setprecision(decimals) << static_cast<double>(value) << suffix;
        if (built.str() != text) {
            setText(built.str());
        }
        lastValue = value;
        valueShown = true;
    }
    TextLabel::update(step);
}
