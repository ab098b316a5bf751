/*
 * Draws a texture over the viewport as one quad through a post-processing shader. The constructor
 * takes a reference on the shader and wires the quad's attributes to its locations. Load and
 * unload rebuild or drop the buffers together with the shader. Render saves the bindings it
 * changes and restores them afterwards.
 */
#include "rendering/RenderSurface.h"

#include "core/Log.h"
#include "rendering/DrawState.h"
#include "rendering/GLState.h"
#include "rendering/Shader.h"

namespace {

// These are the four minification filters that read mip levels; with any of them the levels must
// be generated, or the texture is incomplete.
bool isMipmapFilter(GLint filter) {
    return filter == GL_NEAREST_MIPMAP_NEAREST || filter == GL_LINEAR_MIPMAP_NEAREST ||
           filter == GL_NEAREST_MIPMAP_LINEAR || filter == GL_LINEAR_MIPMAP_LINEAR;
}

} // namespace

RenderSurface::RenderSurface(Shader* surfaceShader) : NodeResource(true), MeshInterface(GL_QUADS, true) {
    surfaceShader->incrementReferenceCount();
    shader = surfaceShader;
    // The quad spans clip space from -1 to 1 on both axes, with one corner per vertex going round
    // the square.
    pushVertex(Vertex(-1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f));
    pushVertex(Vertex(1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f));
    pushVertex(Vertex(1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f));
    pushVertex(Vertex(-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));
    // The shader is loaded first because its load is where the attribute locations are looked up.
    shader->load();
    setUpVertexAttributes(shader);
}

void RenderSurface::load() {
    if (loaded) {
        return;
    }
    shader->load();
    MeshInterface::load(); // new buffers, filled at once
    // The new vertex array needs its attributes set up again.
    setUpVertexAttributes(shader);
}

void RenderSurface::unload() {
    if (!loaded) {
        return;
    }
    MeshInterface::unload();
    shader->unload();
}

void RenderSurface::render(GLuint textureId) {
    load();
    // The surface only warns about its vertex array.
    if (!namesValid(Log::warn)) {
        return;
    }
    clean();

    // The bindings read here are put back at the end, so callers find their program, vertex array
    // and active unit unchanged.
    const GLuint previousProgram = orva::boundName(GL_CURRENT_PROGRAM);
    const GLuint previousVao = orva::boundName(GL_VERTEX_ARRAY_BINDING);
    const GLenum previousUnit = orva::boundName(GL_ACTIVE_TEXTURE);
    glUseProgram(shader->programId);
    glBindVertexArray(vaoId);

    glDisable(GL_BLEND);
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    glDisable(GL_DEPTH_TEST);

    glActiveTexture(GL_TEXTURE0);
    // This is queried only after switching to unit 0, because texture bindings belong to each
    // unit.
    const GLuint previousTexture = orva::boundName(GL_TEXTURE_BINDING_2D);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, scaleModeMag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, scaleModeMin);
    // The levels are regenerated on every draw, so they follow the texture's current pixels.
    if (isMipmapFilter(scaleModeMin)) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }

    const auto count = static_cast<GLsizei>(indices.size());
    glDrawRangeElements(GL_QUADS, 0, static_cast<GLuint>(count), count, GL_UNSIGNED_INT, nullptr);

    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    }
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, previousTexture);
    glActiveTexture(previousUnit);
    glBindVertexArray(previousVao);
    glUseProgram(previousProgram);
    // The bindings are back, but the texture's parameters are the surface's now.
    DrawState::reset();
}
