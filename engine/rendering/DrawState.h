#pragma once

#include <GL/glew.h>

// What the draw path has bound, so that a draw makes a GL call only when it
// changes something: the program in use, the vertex array, the texture of each
// unit with the active unit, and the wrap mode and filters last set on each
// texture. One record for the one context the engine draws with.
//
// How code must use it:
// - The draw path (meshes, shaders and their components) binds programs, vertex
//   arrays and textures and sets texture parameters only through DrawState.
// - Any other code that binds a program, a vertex array or a texture, switches
//   the active texture unit, changes a texture's parameters, or creates or
//   deletes one of these objects (GL hands a deleted name out again) calls
//   DrawState::reset() afterwards. The engine does so at the start of each
//   scene's frame, when it switches frame buffers, and where it makes, uploads
//   or deletes meshes, textures (glyphs included) and programs.
// - A drawn mesh's vertex array stays bound after its draw: bind your own (or 0)
//   before binding a GL_ELEMENT_ARRAY_BUFFER, which the bound array records.
class DrawState {
public:
    // Forgets everything: the next request of each kind makes its GL call.
    static void reset();

    static void useProgram(GLuint program);
    static void bindVertexArray(GLuint vertexArray);
    // Binds texture to GL_TEXTURE_2D of unit (0 is GL_TEXTURE0). Texture
    // parameters then act on it, as GL's act on the last texture bound.
    static void bindTexture(unsigned unit, GLuint texture);
    // GL_TEXTURE_WRAP_S and _T, GL_TEXTURE_MAG_FILTER and GL_TEXTURE_MIN_FILTER of
    // the texture bound last (or, when none was bound since the last reset, of
    // the one on the active unit); only values that differ from those last set
    // on that texture are sent.
    static void setTextureParameters(GLint wrapMode, GLint magFilter, GLint minFilter);
};
