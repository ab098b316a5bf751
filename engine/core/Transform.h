#pragma once

#include "core/NodeChild.h"
#include "core/NodeLoadable.h"
#include "core/NodeRenderable.h"
#include "core/NodeUpdatable.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

class ComponentShaderBase;
class MeshInterface;

// The scene-graph node: translation, scale and orientation with lazily cached
// matrices, an owned list of children and at most one parent.
class Transform : public virtual NodeChild,
                  public virtual NodeLoadable,
                  public virtual NodeRenderable,
                  public virtual NodeUpdatable {
public:
    glm::vec3 translationVector{0.0f, 0.0f, 0.0f};
    glm::vec3 scaleVector{1.0f, 1.0f, 1.0f};
    glm::quat orientation{1.0f, 0.0f, 0.0f, 0.0f}; // w, x, y, z: the identity

    bool isIdentity = true;
    // Changed only through the member functions below, which keep the render
    // walk's list of drawable children in step.
    std::vector<NodeChild*> children;

    // Engine-wide debug indicator, created when indicators are first drawn (with
    // a GL context current) and released at shut-down. Its GL half lives in
    // shaders/TransformIndicator.cpp.
    static ComponentShaderBase* indicatorShader;
    static MeshInterface* indicatorMesh;
    // Drops the indicator's references; the next draw of indicators makes a new one.
    static void releaseIndicator();

    Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform() override;

    virtual Transform* addChild(NodeChild* child, bool underNewTransform = true);
    // A negative index counts from the end; the position is clamped to the list.
    virtual Transform* insertChildAt(NodeChild* child, int index, bool underNewTransform = true);
    virtual void removeChildAtIndex(unsigned index);
    // The removed index, or unsigned(-1) when the child is not listed.
    virtual unsigned removeChild(NodeChild* child);
    virtual bool hasChild(NodeChild* node);
    virtual bool hasDescendant(NodeChild* node);
    virtual void buildDebugIds(const std::string& prefix);
    virtual void buildLabelledDebugIds(const std::string& prefix);

    void translate(float x, float y, float z, bool relative = true);
    void translate(const glm::vec3& v, bool relative = true);
    void scale(float x, float y, float z, bool relative = true);
    void scale(const glm::vec3& v, bool relative = true);
    void rotate(const glm::quat& q);
    void rotate(float angleDegrees, float x, float y, float z);
    void setOrientation(const glm::quat& q);
    void reset();

    const glm::mat4& getTranslationMatrix();
    const glm::mat4& getOrientationScaleMatrix();
    const glm::mat4& getModelMatrix();
    const glm::mat4& getWorldMatrix();

    void addParent(Transform* t) override;
    void markWorldMatrixDirty() override;
    void printHierarchy(unsigned depth, bool last, std::vector<unsigned>& openLevels) override;
    void load() override;
    void unload() override;
    void render(MatrixStack* matrixStack, RenderOptions* renderOptions) override;
    void update(Step* step) override;

private:
    // Set until the indicator has been made (or after it was released).
    static bool indicatorPending;
    static void createIndicator();
    static void drawIndicator(MatrixStack* matrixStack, RenderOptions* renderOptions);

    // The shared body of addChild and insertChildAt, a negative index already counted from the end.
    Transform* placeChild(NodeChild* child, int index, bool underNewTransform);
    void insertAtClamped(NodeChild* child, int index);

    struct CachedMatrix {
        bool dirty = true;
        glm::mat4 matrix{1.0f};
    };
    CachedMatrix translationCache;
    CachedMatrix scaleCache;
    CachedMatrix orientationCache;
    CachedMatrix orientationScaleCache;
    CachedMatrix modelCache;
    glm::mat4 worldMatrix{1.0f};

    // Each child's renderable facet (null for a child that is not drawn), in the
    // order of children, so that the render walk reaches them without going
    // through each child's virtual bases. Rebuilt when the list has changed.
    std::vector<NodeRenderable*> renderables;
    bool renderablesStale = true;
    void refreshRenderables();
};
