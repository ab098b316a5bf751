/*
 * Checks that DrawState::reset drops each part of its record: the program, the vertex array, a
 * unit's texture, the active unit, a texture's parameters and which unit was bound last. Each case
 * makes a request through DrawState, changes the same GL state directly, resets, makes a request
 * again and reads GL back to see that the second request took effect. Before every case GL is put
 * back to nothing bound, with linear parameters on both textures, and the record is reset, so the
 * cases do not depend on their order. The helpers restore the active unit and bindings after
 * reading, so checking does not disturb the state being checked.
 */
#include "DrawingFixture.h"

#include "rendering/DrawState.h"
#include "shaders/ComponentShaderBase.h"

#include <GL/glew.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// DrawState::reset must forget every part of the record: code outside the draw
// path changes GL behind it and then resets, and the next request of each kind
// must reach GL again. One case per part of the record.

namespace {

GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Switches to the unit only to read its 2D binding, then restores the active unit, so later calls
// still go to the unit the case left active.
GLint textureOnUnit(unsigned unit) {
    const GLint active = integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0 + unit);
    const GLint bound = integer(GL_TEXTURE_BINDING_2D);
    glActiveTexture(static_cast<GLenum>(active));
    return bound;
}

// Wrap mode, magnifying and minifying filter of a texture, read from GL.
std::vector<GLint> parametersOf(GLuint texture) {
    // Works on unit 7, which no case uses (they use 0 to 3), and restores that unit's binding and
    // the active unit afterwards. Only WRAP_S stands for the wrap mode.
    const GLint active = integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE7);
    const GLint bound = integer(GL_TEXTURE_BINDING_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<GLint> values(3, 0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &values[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &values[1]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &values[2]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glActiveTexture(static_cast<GLenum>(active));
    return values;
}

} // namespace

class DrawStateTest : public DrawingFixture {};

TEST_F(DrawStateTest, AfterAResetEveryRequestReachesGLAgain) {
    ComponentShaderBase* shader = keep(texturedShader());
    shader->load();
    const GLuint program = shader->programId;
    ASSERT_NE(program, 0u);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    GLuint textures[2] = {0, 0};
    glGenTextures(2, textures);
    const GLuint a = textures[0];
    const GLuint b = textures[1];
    const std::vector<GLint> nearest{GL_REPEAT, GL_NEAREST, GL_NEAREST};
    const std::vector<GLint> linear{GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR};

    struct Case {
        const char* part;
        // Through DrawState, then behind its back; the reset comes between this and again.
        std::function<void()> before;
        std::function<void()> again;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"the program",
         [&] {
             DrawState::useProgram(program);
             glUseProgram(0);
         },
         [&] { DrawState::useProgram(program); },
         [&] { EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(program)); }},
        {"the vertex array",
         [&] {
             DrawState::bindVertexArray(vertexArray);
             glBindVertexArray(0);
         },
         [&] { DrawState::bindVertexArray(vertexArray); },
         [&] { EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(vertexArray)); }},
        {"a unit's texture",
         [&] {
             DrawState::bindTexture(0, a);
             glBindTexture(GL_TEXTURE_2D, b);
         },
         [&] { DrawState::bindTexture(0, a); },
         [&] { EXPECT_EQ(textureOnUnit(0), static_cast<GLint>(a)); }},
        {"the active unit",
         [&] {
             // Unit 2 is left active, then unit 0 is made active directly. If the record still
             // claimed unit 2, the second request would bind b on unit 0, which the check on unit
             // 0 catches.
             DrawState::bindTexture(2, a);
             glActiveTexture(GL_TEXTURE0);
         },
         [&] { DrawState::bindTexture(2, b); },
         [&] {
             EXPECT_EQ(textureOnUnit(2), static_cast<GLint>(b));
             EXPECT_EQ(textureOnUnit(0), 0) << "unit 0 untouched";
         }},
        {"a texture's parameters",
         [&] {
             DrawState::bindTexture(0, a);
             DrawState::setTextureParameters(nearest[0], nearest[1], nearest[2]);
             // Overwriting the nearest values directly means that a record still holding nearest
             // would skip the second request and leave the texture linear.
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, linear[0]);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear[1]);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear[2]);
         },
         [&] {
             DrawState::bindTexture(0, a);
             DrawState::setTextureParameters(nearest[0], nearest[1], nearest[2]);
         },
         [&] { EXPECT_EQ(parametersOf(a), nearest); }},
        {"the unit bound last",
         [&] {
             // Unit 3 holds a and was bound last; unit 0 is then made active with b. After the
             // reset no bind says where parameters belong, so they must reach b and leave a
             // linear.
             DrawState::bindTexture(3, a);
             glActiveTexture(GL_TEXTURE0);
             glBindTexture(GL_TEXTURE_2D, b);
         },
         // Nothing bound since the reset: the parameters go to the active unit's texture.
         [&] { DrawState::setTextureParameters(nearest[0], nearest[1], nearest[2]); },
         [&] {
             EXPECT_EQ(parametersOf(b), nearest);
             EXPECT_EQ(parametersOf(a), linear) << "the texture of the unit bound before the reset";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        // GL and the record agree on nothing bound.
        glUseProgram(0);
        glBindVertexArray(0);
        for (unsigned unit = 0; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        for (GLuint texture : textures) {
            glBindTexture(GL_TEXTURE_2D, texture);
            // Both textures start linear, so the nearest values in the checks can only come from
            // the second request.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, linear[0]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, linear[0]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear[1]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear[2]);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        // GL was changed directly above, so the record is reset to agree with it before the case
        // starts.
        DrawState::reset();

        c.before();
        // This reset between the direct change and the second request is what each case tests.
        DrawState::reset();
        c.again();
        c.check();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    glDeleteTextures(2, textures);
    glDeleteVertexArrays(1, &vertexArray);
    // Resets again so later tests never find the names deleted above in the record.
    DrawState::reset();
}
