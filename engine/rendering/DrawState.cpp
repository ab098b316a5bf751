/*
 * Caches the GL binding state of the draw path in one file-level record and skips any GL call
 * whose value already matches it. The unknown marker means the record does not know a value, so
 * the first request after a reset always reaches GL. Textures are tracked per unit for the first
 * 32 units, and parameters per texture name.
 */
#include "rendering/DrawState.h"

#include <array>
#include <unordered_map>

namespace {

// No GL name: what the record holds for a binding it does not know.
constexpr GLuint unknown = ~0u;
// Units beyond these are bound at every request.
constexpr unsigned trackedUnits = 32;

struct TextureParameters {
    GLint wrapMode;
    GLint magFilter;
    GLint minFilter;
};

struct Record {
    GLuint program = unknown;
    GLuint vertexArray = unknown;
    GLuint activeUnit = unknown;
    // The unit of the last bindTexture request, bound or found bound already.
    GLuint lastUnit = unknown;
    std::array<GLuint, trackedUnits> textures;
    std::unordered_map<GLuint, TextureParameters> parameters;

    Record() { textures.fill(unknown); }
};

Record record;

void activate(GLuint unit) {
    if (record.activeUnit != unit) {
        // Unit 3 selects GL_TEXTURE3.
        glActiveTexture(GL_TEXTURE0 + unit);
        record.activeUnit = unit;
    }
}

void sendAll(const TextureParameters& p) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, p.wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, p.wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, p.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, p.minFilter);
}

} // namespace

void DrawState::reset() {
    // A fresh record also forgets the parameters, since a deleted texture's name can be handed out
    // again.
    record = Record();
}

void DrawState::useProgram(GLuint program) {
    if (record.program != program) {
        glUseProgram(program);
        record.program = program;
    }
}

void DrawState::bindVertexArray(GLuint vertexArray) {
    if (record.vertexArray != vertexArray) {
        glBindVertexArray(vertexArray);
        record.vertexArray = vertexArray;
    }
}

void DrawState::bindTexture(unsigned unit, GLuint texture) {
    // Recorded before the early return, so parameters set next target this unit even when the bind
    // was skipped.
    record.lastUnit = unit;
    // Units 32 and above never match, so they bind every time and nothing is recorded for them.
    if (unit < trackedUnits && record.textures[unit] == texture) {
        return;
    }
    activate(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (unit < trackedUnits) {
        record.textures[unit] = texture;
    }
}

void DrawState::setTextureParameters(GLint wrapMode, GLint magFilter, GLint minFilter) {
    const TextureParameters wanted{wrapMode, magFilter, minFilter};
    const GLuint unit = record.lastUnit;
    if (unit == unknown) {
        // Nothing bound since the reset: they reach whatever the active unit holds.
        sendAll(wanted);
        return;
    }
    // For an untracked unit or an unknown texture, the parameters are sent but not remembered.
    const GLuint texture = unit < trackedUnits ? record.textures[unit] : unknown;
    if (texture == unknown) {
        activate(unit);
        sendAll(wanted);
        return;
    }
    const auto known = record.parameters.find(texture);
    if (known == record.parameters.end()) {
        activate(unit);
        sendAll(wanted);
        record.parameters.emplace(texture, wanted);
        return;
    }
    TextureParameters& set = known->second;
    // All three are equal, so no GL call is made.
    if (set.wrapMode == wrapMode && set.magFilter == magFilter && set.minFilter == minFilter) {
        return;
    }
    activate(unit);
    // The wrap mode covers S and T together, so a changed wrap costs two calls, while changing
    // only the mag filter costs one.
    if (set.wrapMode != wrapMode) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    }
    if (set.magFilter != magFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    }
    if (set.minFilter != minFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    }
    // The record now holds what the texture carries after the sends above.
    set = wanted;
}
