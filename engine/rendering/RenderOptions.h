#pragma once

#include "core/Node.h"

#include <GL/glew.h>
#include <glm/vec4.hpp>
#include <vector>

struct Light;
class Shader;

// The switches of one drawing pass and the shader the next mesh is drawn with.
// It owns nothing it points to.
class RenderOptions : public Node {
public:
    std::vector<Light*>* lights = nullptr;
    GLuint currentVao = 0;
    GLuint currentProgram = 0;
    Shader* shader = nullptr;
    Shader* overrideShader = nullptr;
    bool alphaSorting = true;
    bool depthEnabled = true;
    int viewPortX = 0;
    int viewPortY = 0;
    int viewPortWidth = 1;
    int viewPortHeight = 1;
    glm::vec4 clearColour{0.0f, 0.0f, 0.0f, 1.0f};

    RenderOptions();
};
