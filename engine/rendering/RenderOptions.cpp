/*
 * Defines the default constructor; every field keeps its in-class initializer.
 */
#include "rendering/RenderOptions.h"

RenderOptions::RenderOptions() = default;
