/*
 * Reads a unit: pixels for PIXEL, otherwise the last computed value.
 */
#include "ui/UIUnit.h"

float UIUnit::getValue() const {
    return type == PIXEL ? pixels : computed;
}

float UIUnit::evaluateRatio() const {
    return reference != nullptr ? ratio * reference->getValue() : 0.0f;
}
