#pragma once

#include <glm/vec3.hpp>

// A light offered to shaders, laid out like the GLSL "Light" structure.
struct Light {
    int type = 0; // 1 directional, otherwise point
    glm::vec3 position{0.0f, 0.0f, 0.0f};
    glm::vec3 intensities{1.0f, 1.0f, 1.0f};
    float ambientCoefficient = 0.0f;
    float attenuation = 0.0f;
    float cutoff = 0.0f;
    float coneAngle = 0.0f;
    glm::vec3 coneDirection{0.0f, 0.0f, -1.0f};
    // Set while the light changed during the current frame; the scene clears it after each render.
    bool lightDirty = true;
};
