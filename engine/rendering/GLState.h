#pragma once

#include <GL/glew.h>

namespace orva {

// The name currently bound at binding (GL_CURRENT_PROGRAM, GL_VERTEX_ARRAY_BINDING, ...).
GLuint boundName(GLenum binding);

// Our pixel rows carry no padding, but GL assumes 4-byte aligned rows by default:
// an odd-width image of 1 or 3 bytes a pixel would move skewed and past its
// buffer. While it lives, the alignment (GL_PACK_ALIGNMENT or GL_UNPACK_ALIGNMENT)
// is 1; the caller's value comes back afterwards.
class TightRows {
public:
    explicit TightRows(GLenum alignment);
    ~TightRows();
    TightRows(const TightRows&) = delete;
    TightRows& operator=(const TightRows&) = delete;

private:
    GLenum alignment;
    GLint previous = 4;
};

} // namespace orva
