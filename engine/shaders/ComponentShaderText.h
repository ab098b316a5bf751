#pragma once

#include "shaders/ComponentShaderBase.h"

class ShaderComponentText;

// The ready-made text shader: text, model-view-projection and depth offset,
// compiled and loaded by the constructor.
class ComponentShaderText : public ComponentShaderBase {
public:
    // Also components[0]; set its textColor to colour the text.
    ShaderComponentText* textComponent;

    explicit ComponentShaderText(bool autoRelease);
};
