#pragma once

#include "core/Entity.h"
#include "rendering/MeshInterface.h"

#include <GL/glew.h>
#include <LinearMath/btIDebugDraw.h>
#include <vector>

class ComponentShaderBase;
class btDiscreteDynamicsWorld;

// Draws a Bullet world's debug view when rendered as a node. Bullet's drawing
// calls are collected into one vertex buffer during debugDrawWorld and drawn
// through a GLSL program in the order they came; the mode (Bullet's debug-mode
// bits) decides what Bullet draws, 0 being nothing.
class BulletDebugDrawer : public btIDebugDraw, public Entity {
public:
    // A run of consecutive vertices drawn with one mode.
    struct Run {
        GLenum mode;
        GLint first;
        GLsizei count;
    };

    int debugMode = 0;
    btDiscreteDynamicsWorld* world;
    // Position, colour and normal feed the program's attributes.
    ComponentShaderBase* shader;
    // What the drawing calls of the latest render produced.
    std::vector<Vertex> vertices;
    std::vector<Run> runs;

    explicit BulletDebugDrawer(btDiscreteDynamicsWorld* world);
    BulletDebugDrawer(const BulletDebugDrawer&) = delete;
    BulletDebugDrawer& operator=(const BulletDebugDrawer&) = delete;
    ~BulletDebugDrawer() override;

    using btIDebugDraw::drawSphere;
    using btIDebugDraw::drawTriangle;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                  const btVector3& toColor) override;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawSphere(const btVector3& position, btScalar radius, const btVector3& color) override;
    void drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& color,
                      btScalar alpha) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    // Printed to standard output.
    void reportErrorWarning(const char* warningString) override;
    // Only sets the raster position: the text is not drawn.
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int mode) override;
    int getDebugMode() const override;

    // Draws the world on top of everything (no depth test) with lines 2.5 wide;
    // leaves the line width and depth test as it found them. The child
    // transform is not rendered.
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    void load() override;
    void unload() override;

private:
    GLuint vaoId = 0;
    GLuint vboId = 0;

    void append(GLenum mode, const Vertex& vertex);
    void drawRuns();
    void deleteBuffers();
};
