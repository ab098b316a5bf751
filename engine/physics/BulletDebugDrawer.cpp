/*
 * Collects Bullet's debug drawing into one vertex list and draws it with a shader of its own. Each
 * render clears the lists and has the world call drawLine, drawSphere, drawTriangle and
 * drawContactPoint, all of which go through append. drawRuns then uploads every vertex in one
 * buffer and issues one draw call per run of equal primitive mode. The vertex array and buffer are
 * made on the first non-empty draw and deleted on unload or destruction; the shader holds one
 * reference from construction until destruction.
 */
#include "physics/BulletDebugDrawer.h"

#include "rendering/DrawState.h"
#include "rendering/GLState.h"
#include "rendering/RenderOptions.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <cmath>
#include <cstdio>

namespace {

// Packs a Bullet point, colour and alpha into a Vertex; lines keep the zero normal.
Vertex debugVertex(const btVector3& position, const btVector3& color, float alpha,
                   const btVector3& normal = btVector3(0.0f, 0.0f, 0.0f)) {
    return Vertex(position.x(), position.y(), position.z(), color.x(), color.y(), color.z(), alpha, normal.x(),
                  normal.y(), normal.z());
}

} // namespace

BulletDebugDrawer::BulletDebugDrawer(btDiscreteDynamicsWorld* world)
    : world(world), shader(new ComponentShaderBase(true)) {
    shader->components.push_back(new ShaderComponentMVP(shader));
    shader->components.push_back(new ShaderComponentTexture(shader, -1.0f));
    shader->compileShader();
    shader->load();
    // This reference is released by decrementAndDelete in the destructor.
    shader->incrementReferenceCount();
    shader->name = "Bullet Debug Drawer shader";
}

BulletDebugDrawer::~BulletDebugDrawer() {
    deleteBuffers();
    shader->decrementAndDelete();
}

void BulletDebugDrawer::append(GLenum mode, const Vertex& vertex) {
    // A run starts only when the mode changes: a line, a triangle, then a line give runs
    // (GL_LINES,0,2), (GL_TRIANGLES,2,3) and (GL_LINES,5,2).
    if (runs.empty() || runs.back().mode != mode) {
        runs.push_back(Run{mode, static_cast<GLint>(vertices.size()), 0});
    }
    vertices.push_back(vertex);
    ++runs.back().count;
}

void BulletDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                                 const btVector3& toColor) {
    append(GL_LINES, debugVertex(from, fromColor, 1.0f));
    append(GL_LINES, debugVertex(to, toColor, 1.0f));
}

void BulletDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    drawLine(from, to, color, color);
}

void BulletDebugDrawer::drawSphere(const btVector3& position, btScalar radius, const btVector3& color) {
    // Six bands of five quads; the first band starts below the pole. Each
    // quad of a band's strip goes in as two triangles.
    const double pi = 3.14159265358979323846;
    const double r = radius;
    // Latitudes step by π/5: i = 0 spans -0.7π to -0.5π and i = 5 spans 0.3π to 0.5π.
    for (int i = 0; i <= 5; ++i) {
        const double lat0 = pi * (-0.5 + static_cast<double>(i - 1) / 5);
        const double lat1 = pi * (-0.5 + static_cast<double>(i) / 5);
        const double z0 = r * std::sin(lat0), zr0 = r * std::cos(lat0);
        const double z1 = r * std::sin(lat1), zr1 = r * std::cos(lat1);
        btVector3 previousLow, previousHigh;
        for (int j = 0; j <= 5; ++j) {
            // Six longitudes from -2π/5 to 8π/5; j = 0 only seeds previousLow and previousHigh, so
            // each band gives 5 quads (30 vertices) and a sphere gives 180.
            const double lng = 2 * pi * static_cast<double>(j - 1) / 5;
            const double x = std::cos(lng), y = std::sin(lng);
            const btVector3 low(static_cast<btScalar>(x * zr0), static_cast<btScalar>(y * zr0),
                                static_cast<btScalar>(z0));
            const btVector3 high(static_cast<btScalar>(x * zr1), static_cast<btScalar>(y * zr1),
                                 static_cast<btScalar>(z1));
            if (j > 0) {
                const btVector3* quad[] = {&previousLow, &previousHigh, &low, &previousHigh, &high, &low};
                for (const btVector3* corner : quad) {
                    // The offset from the centre serves as the normal, with the radius as its
                    // length.
                    append(GL_TRIANGLES, debugVertex(position + *corner, color, 1.0f, *corner));
                }
            }
            previousLow = low;
            previousHigh = high;
        }
    }
}

void BulletDebugDrawer::drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c,
                                     const btVector3& color, btScalar alpha) {
    // Face normal from the winding a→b→c, shared by all three corners.
    const btVector3 normal = (b - a).cross(c - a).normalized();
    for (const btVector3* corner : {&a, &b, &c}) {
        append(GL_TRIANGLES, debugVertex(*corner, color, alpha, normal));
    }
}

void BulletDebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar, int,
                                         const btVector3& color) {
    // A line from the contact point along normalOnB at that vector's length; distance and lifetime
    // are ignored.
    append(GL_LINES, debugVertex(pointOnB, color, 1.0f));
    append(GL_LINES, debugVertex(pointOnB + normalOnB, color, 1.0f));
}

void BulletDebugDrawer::reportErrorWarning(const char* warningString) {
    // The text is data, never a format.
    std::printf("%s\n", warningString);
}

void BulletDebugDrawer::draw3dText(const btVector3& location, const char*) {
    glRasterPos3d(location.x(), location.y(), location.z());
}

void BulletDebugDrawer::setDebugMode(int mode) {
    debugMode = mode;
}

int BulletDebugDrawer::getDebugMode() const {
    return debugMode;
}

void BulletDebugDrawer::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    if (!visible) {
        return;
    }
    // Read first so the caller's width is restored at the end.
    GLfloat lineWidth = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    glLineWidth(2.5f);
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    if (depthTest) {
        glDisable(GL_DEPTH_TEST);
    }

    // Points the render options at this shader and makes its program current, so the draws in
    // drawRuns use it.
    renderOptions->shader = shader;
    renderOptions->currentProgram = shader->programId;
    DrawState::useProgram(shader->programId);
    shader->clean(matrixStack, renderOptions, this);

    // Cleared on each render, so only the latest debugDrawWorld output is drawn.
    vertices.clear();
    runs.clear();
    world->debugDrawWorld();
    drawRuns();

    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    }
    glLineWidth(lineWidth);
}

void BulletDebugDrawer::drawRuns() {
    if (vertices.empty()) {
        return;
    }
    if (vaoId == 0) {
        glGenVertexArrays(1, &vaoId);
        glGenBuffers(1, &vboId);
        // The new name may be one the draw state still records for a deleted array.
        DrawState::reset();
    }
    // The caller's vertex array binding is put back after drawing.
    const GLuint previousVao = orva::boundName(GL_VERTEX_ARRAY_BINDING);
    glBindVertexArray(vaoId);
    glBindBuffer(GL_ARRAY_BUFFER, vboId);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    // Set every time: a reloaded program may have moved its attributes.
    const GLsizei stride = sizeof(Vertex);
    // Byte offsets at 4 bytes a component: position has 3 from 0, colour 4 from 12, normal 3 from
    // 28 and UVs 2 from 40.
    orva::configureVertexAttribute(shader->aVertexPositionLocation, 3, 0, vaoId, vboId, stride);
    orva::configureVertexAttribute(shader->aVertexColorLocation, 4, 12, vaoId, vboId, stride);
    orva::configureVertexAttribute(shader->aVertexNormalsLocation, 3, 28, vaoId, vboId, stride);
    orva::configureVertexAttribute(shader->aVertexUVsLocation, 2, 40, vaoId, vboId, stride);
    glBindVertexArray(vaoId);
    for (const Run& run : runs) {
        glDrawArrays(run.mode, run.first, run.count);
    }
    glBindVertexArray(previousVao);
}

void BulletDebugDrawer::deleteBuffers() {
    // Zero means nothing was made; zeroing both lets drawRuns make fresh names after an unload.
    if (vaoId != 0) {
        glDeleteVertexArrays(1, &vaoId);
        glDeleteBuffers(1, &vboId);
        DrawState::reset();
        vaoId = vboId = 0;
    }
}

void BulletDebugDrawer::load() {
    shader->load();
    Entity::load();
}

void BulletDebugDrawer::unload() {
    // The buffers go too; the next non-empty render makes new ones.
    shader->unload();
    deleteBuffers();
    Entity::unload();
}
