/*
 * Queries GL bindings and, through TightRows, holds a pixel alignment at 1 for one scope,
 * restoring the value read beforehand.
 */
#include "rendering/GLState.h"

namespace orva {

GLuint boundName(GLenum binding) {
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return static_cast<GLuint>(name);
}

TightRows::TightRows(GLenum alignment) : alignment(alignment) {
    glGetIntegerv(alignment, &previous);
    glPixelStorei(alignment, 1);
}

TightRows::~TightRows() {
    glPixelStorei(alignment, previous);
}

} // namespace orva
