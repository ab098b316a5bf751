/*
 * Holds the GLSL source of a pass-through vertex and fragment shader pair as string constants.
 */
#include "ColourShaderSources.h"

// Passes each position on as a clip-space point with w of 1, and forwards the vertex colour to the
// fragment stage as colour.
const char* const vertexColourSource = "#version 150\n"
                                       "in vec3 aVertexPosition;\n"
                                       "in vec4 aVertexColor;\n"
                                       "out vec4 colour;\n"
                                       "void main() {\n"
                                       "    colour = aVertexColor;\n"
                                       "    gl_Position = vec4(aVertexPosition, 1.0);\n"
                                       "}\n";

// Reads colour, matching the vertex stage's output name, and writes it unchanged.
const char* const passColourSource = "#version 150\n"
                                     "in vec4 colour;\n"
                                     "out vec4 fragColour;\n"
                                     "void main() {\n"
                                     "    fragColour = colour;\n"
                                     "}\n";
