/*
 * Computes an elastic ease-out: the value swings around b + c with a swing that halves every tenth
 * of d, and is exactly b at t = 0 and b + c at t = d.
 */
#include "core/Easing.h"

#include <cmath>

namespace orva {

float easeOutElastic(float t, float b, float c, float d, float period, float amplitude, float shift) {
    if (t == 0.0f) {
        return b;
    }
    const float u = t / d;
    if (u == 1.0f) {
        return b + c;
    }
    if (period == -1.0f) {
        period = d * 0.3f;
    }
    // The replacement is c itself, sign included.
    if (amplitude == -1.0f || amplitude < std::fabs(c)) {
        amplitude = c;
    }
    if (shift == -1.0f) {
        shift = period * 0.25f;
    }
    // The envelope 2^(-10u) is 1 at u = 0, 1/32 at u = 0.5 and 1/1024 at u = 1.
    const float decay = static_cast<float>(std::pow(2.0, static_cast<double>(-10.0f * u)));
    const float wave = static_cast<float>(std::sin(static_cast<double>((u * d - shift) * 6.283184f / period)));
    return amplitude * decay * wave + c + b;
}

} // namespace orva
