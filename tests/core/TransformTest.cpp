/*
 * Tests Transform, the scene-graph node that holds a translation, orientation and scale, caches
 * the model matrix built from them and the world matrix built through its parent chain, and keeps
 * an ordered list of children. Adding a child wraps it in a new identity Transform unless told not
 * to; removing hands it back unparented and undeleted, while destroying a transform deletes its
 * children or releases shared resources. update, load, unload and render pass down the children,
 * render bracketing them with a push and pop on the matrix stack. Parenting mistakes are logged as
 * errors and end the program when Log::throwOnError is set.
 */
#include "Expectations.h"
#include "LogCapture.h"
#include "ProbeNode.h"

#include "core/Entity.h"
#include "core/NodeResource.h"
#include "core/Transform.h"
#include "core/MatrixStack.h"
#include "rendering/RenderOptions.h"

#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Named (not anonymous) so the printed class names are predictable.
namespace transform_test {

// A child that is neither updatable, renderable nor loadable.
class Bare : public virtual NodeChild {};

// On its first update, appends a new probe to its own parent.
class Spawner : public virtual NodeUpdatable, public virtual NodeChild {
public:
    // Borrowed list shared with the probes, so tests can check the order of updates across nodes.
    std::vector<std::string>* journal;
    explicit Spawner(std::vector<std::string>* journal) : journal(journal) {}
    void update(Step*) override {
        journal->push_back("update spawner");
        // The flag limits spawning to the first update; without it every later update pass would
        // append another probe.
        if (!spawned) {
            spawned = true;
            // Appended unwrapped to the parent being updated, after the spawner, so it lies ahead
            // of that parent's loop.
            parents.front()->addChild(new ProbeNode(journal, "spawned"), false);
        }
    }

private:
    bool spawned = false;
};

// A resource child whose destructor writes to the journal, so a test can see which resources a
// destruction deleted; autoRelease is passed to NodeResource.
class SharedMesh : public virtual NodeResource, public virtual NodeChild {
public:
    std::vector<std::string>* journal;
    std::string label;
    SharedMesh(std::vector<std::string>* journal, std::string label, bool autoRelease)
        : NodeResource(autoRelease), journal(journal), label(std::move(label)) {}
    ~SharedMesh() override { journal->push_back("delete " + label); }
};

} // namespace transform_test

using namespace transform_test;

namespace {

constexpr float tolerance = 1e-5f;

// Uses w = 1, so the matrix's translation applies to p.
glm::vec3 apply(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

const glm::mat4 identity(1.0f);

} // namespace

TEST(TransformTest, StartsAtIdentityUnparentedAndMarksItselfAsTransform) {
    Transform t;
    EXPECT_EQ(t.asTransform, &t);
    EXPECT_TRUE(t.isIdentity);
    EXPECT_TRUE(t.parents.empty());
    EXPECT_TRUE(t.children.empty());
    expectMat4(t.getModelMatrix(), identity);
    expectMat4(t.getWorldMatrix(), identity);
    // No indicator mesh or shader exists until one is made, which the render case with indicators
    // switched on relies on.
    EXPECT_EQ(Transform::indicatorShader, nullptr);
    EXPECT_EQ(Transform::indicatorMesh, nullptr);
}

TEST(TransformTest, ModelMatrixIsTranslationTimesOrientationTimesScale) {
    Transform t;
    // The order of the calls does not matter; the product's order does.
    t.scale(2.0f, 3.0f, 4.0f, false);
    t.translate(1.0f, 2.0f, 3.0f);
    t.rotate(90.0f, 0.0f, 0.0f, 1.0f);

    expectMat4(t.getTranslationMatrix(), glm::translate(identity, {1.0f, 2.0f, 3.0f}));
    // (1, 1, 1) scaled to (2, 3, 4), turned about z to (-3, 2, 4).
    expectVec3(apply(t.getOrientationScaleMatrix(), {1.0f, 1.0f, 1.0f}), {-3.0f, 2.0f, 4.0f});
    // Adding the translation (1, 2, 3) to (-3, 2, 4) gives (-2, 4, 7).
    expectVec3(apply(t.getModelMatrix(), {1.0f, 1.0f, 1.0f}), {-2.0f, 4.0f, 7.0f});
    expectMat4(t.getModelMatrix(), t.getTranslationMatrix() * t.getOrientationScaleMatrix());
}

TEST(TransformTest, TranslateAndScaleAreRelativeUnlessToldOtherwise) {
    Transform t;
    t.translate(1.0f, 2.0f, 3.0f);
    t.translate(1.0f, 1.0f, 1.0f);
    expectVec3(t.translationVector, {2.0f, 3.0f, 4.0f});
    t.translate(-5.0f, 0.0f, 0.5f, false);
    expectVec3(t.translationVector, {-5.0f, 0.0f, 0.5f});

    t.scale(2.0f, 3.0f, 4.0f);
    t.scale(2.0f, 0.5f, 1.0f);
    expectVec3(t.scaleVector, {4.0f, 1.5f, 4.0f});
    // The absolute scale replaces the product (4, 1.5, 4); with translation (-5, 0, 0.5), the
    // point (1, 1, 1) ends at (1 - 5, 2, 3 + 0.5) = (-4, 2, 3.5).
    t.scale(1.0f, 2.0f, 3.0f, false);
    expectVec3(t.scaleVector, {1.0f, 2.0f, 3.0f});

    // The caches follow every change.
    expectVec3(apply(t.getModelMatrix(), {1.0f, 1.0f, 1.0f}), {-4.0f, 2.0f, 3.5f});
}

TEST(TransformTest, RotateByAngleUsesTheAxisUnnormalised) {
    Transform t;
    t.rotate(90.0f, 0.0f, 0.0f, 2.0f);
    // The half angle is 45°, so w is cos 45°, which equals sin 45°, and z is the unnormalised axis
    // 2 times sin 45°.
    const float s = std::sin(0.25f * 3.14159265f);
    EXPECT_NEAR(t.orientation.x, 0.0f, tolerance);
    EXPECT_NEAR(t.orientation.y, 0.0f, tolerance);
    EXPECT_NEAR(t.orientation.z, 2.0f * s, tolerance);
    EXPECT_NEAR(t.orientation.w, s, tolerance);
    // A quaternion of length sqrt(5/2) is no pure rotation: x maps to (-3, 2, 0).
    expectVec3(apply(t.getModelMatrix(), {1.0f, 0.0f, 0.0f}), {-3.0f, 2.0f, 0.0f});
}

TEST(TransformTest, RotateAppliesTheNewTurnFirst) {
    // orientation = orientation x q: the later turn acts on the vertices first.
    Transform t;
    t.rotate(90.0f, 0.0f, 0.0f, 1.0f);
    t.rotate(90.0f, 1.0f, 0.0f, 0.0f);
    // The x turn takes (0, 1, 0) to (0, 0, 1), which the z turn then leaves in place.
    expectVec3(apply(t.getModelMatrix(), {0.0f, 1.0f, 0.0f}), {0.0f, 0.0f, 1.0f});

    t.setOrientation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    expectMat4(t.getModelMatrix(), identity);
    // Even the identity quaternion clears isIdentity: the flag follows the calls made, not the
    // resulting values.
    EXPECT_FALSE(t.isIdentity);
}

TEST(TransformTest, EveryChangeClearsIsIdentityAndOnlyResetSetsIt) {
    struct Case {
        const char* name;
        void (*change)(Transform&);
    };
    const std::vector<Case> cases = {
        {"translate by zero", [](Transform& t) { t.translate(0.0f, 0.0f, 0.0f); }},
        {"scale by one", [](Transform& t) { t.scale(1.0f, 1.0f, 1.0f); }},
        {"rotate by zero", [](Transform& t) { t.rotate(0.0f, 0.0f, 1.0f, 0.0f); }},
        {"set identity orientation", [](Transform& t) { t.setOrientation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform t;
        c.change(t);
        EXPECT_FALSE(t.isIdentity);
    }

    Transform t;
    t.translate(1.0f, 2.0f, 3.0f);
    t.scale(2.0f, 2.0f, 2.0f);
    t.rotate(30.0f, 1.0f, 0.0f, 0.0f);
    t.getModelMatrix(); // fill the caches
    t.reset();
    EXPECT_TRUE(t.isIdentity);
    expectVec3(t.translationVector, {0.0f, 0.0f, 0.0f});
    expectVec3(t.scaleVector, {1.0f, 1.0f, 1.0f});
    // reset restores translation, scale and the cached model matrix even after the caches were
    // filled.
    expectMat4(t.getModelMatrix(), identity);
}

TEST(TransformTest, WorldMatrixComposesTheParentChain) {
    Transform root;
    auto* child = new Transform();
    auto* grandchild = new Transform();
    root.addChild(child, false);
    child->addChild(grandchild, false);
    root.translate(1.0f, 0.0f, 0.0f);
    root.scale(2.0f, 2.0f, 2.0f);
    child->translate(1.0f, 0.0f, 0.0f);
    child->rotate(90.0f, 0.0f, 0.0f, 1.0f);
    grandchild->translate(0.0f, 1.0f, 0.0f);

    expectVec3(worldOrigin(root), {1.0f, 0.0f, 0.0f});
    // The child's origin sits at (1, 0, 0) in root space, is doubled to (2, 0, 0) and moved by 1
    // to (3, 0, 0).
    expectVec3(worldOrigin(*child), {3.0f, 0.0f, 0.0f});
    // (0, 1, 0) turned to (-1, 0, 0), moved to (0, 0, 0), doubled and moved by (1, 0, 0).
    expectVec3(worldOrigin(*grandchild), {1.0f, 0.0f, 0.0f});
    // The world matrix is the product of the model matrices from the root down.
    expectMat4(grandchild->getWorldMatrix(),
               root.getModelMatrix() * child->getModelMatrix() * grandchild->getModelMatrix());
}

// Every way a world matrix can change, made after the descendants' caches were filled.
TEST(TransformTest, WorldMatricesFollowEveryMoveAtAnyDepth) {
    Transform root;
    auto* child = new Transform();
    auto* grandchild = new Transform();
    root.addChild(child, false);
    child->addChild(grandchild, false);
    grandchild->translate(0.0f, 0.0f, 1.0f);

    expectVec3(worldOrigin(*grandchild), {0.0f, 0.0f, 1.0f});
    root.translate(5.0f, 0.0f, 0.0f);
    // The root's change must reach a grandchild whose cached world matrix was filled before it.
    expectVec3(worldOrigin(*grandchild), {5.0f, 0.0f, 1.0f});
    root.translate(0.0f, 2.0f, 0.0f);
    expectVec3(worldOrigin(*grandchild), {5.0f, 2.0f, 1.0f});

    // Read the root alone in between: still nothing stale below it.
    expectVec3(worldOrigin(root), {5.0f, 2.0f, 0.0f});
    root.scale(2.0f, 2.0f, 2.0f);
    // (0, 0, 1) doubled to (0, 0, 2), plus the root's translation (5, 2, 0).
    expectVec3(worldOrigin(*grandchild), {5.0f, 2.0f, 2.0f});
    root.reset();
    expectVec3(worldOrigin(*grandchild), {0.0f, 0.0f, 1.0f});

    child->rotate(90.0f, 1.0f, 0.0f, 0.0f);
    // A 90° turn about x takes (0, 0, 1) to (0, -1, 0).
    expectVec3(worldOrigin(*grandchild), {0.0f, -1.0f, 0.0f});
}

TEST(TransformTest, WorldMatricesFollowReparenting) {
    // A subtree whose caches were filled while it stood alone, then hung under a moved parent.
    Transform root;
    root.translate(0.0f, 10.0f, 0.0f);
    auto* loose = new Transform();
    auto* leaf = new Transform();
    loose->addChild(leaf, false);
    loose->translate(1.0f, 0.0f, 0.0f);
    expectVec3(worldOrigin(*leaf), {1.0f, 0.0f, 0.0f});

    root.addChild(loose, false);
    // Joining a moved parent must refresh the leaf's cached world matrix, two levels below the
    // change.
    expectVec3(worldOrigin(*leaf), {1.0f, 10.0f, 0.0f});

    root.removeChild(loose);
    expectVec3(worldOrigin(*leaf), {1.0f, 0.0f, 0.0f});
    // removeChild does not delete, so the test owns loose, and through it the leaf, again.
    delete loose;
}

TEST(TransformTest, AddChildWrapsUnlessToldNotTo) {
    Transform root;
    auto* node = new Bare();
    // Wrapping is the default: root gets a new identity Transform holding the node, and that
    // wrapper is returned.
    Transform* wrapper = root.addChild(node);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(root.children, (std::vector<NodeChild*>{wrapper}));
    EXPECT_EQ(wrapper->children, (std::vector<NodeChild*>{node}));
    EXPECT_EQ(wrapper->parents, (std::vector<Transform*>{&root}));
    EXPECT_EQ(node->parents, (std::vector<Transform*>{wrapper}));
    EXPECT_TRUE(wrapper->isIdentity);

    auto* direct = new Bare();
    // Unwrapped adds return nullptr, and adding the same node twice leaves one entry in the list
    // and one parent.
    EXPECT_EQ(root.addChild(direct, false), nullptr);
    EXPECT_EQ(root.addChild(direct, false), nullptr);
    EXPECT_EQ(root.children, (std::vector<NodeChild*>{wrapper, direct}));
    EXPECT_EQ(direct->parents, (std::vector<Transform*>{&root}));

    // Adding again moves it to the end.
    auto* last = new Bare();
    root.addChild(last, false);
    root.addChild(direct, false);
    EXPECT_EQ(root.children, (std::vector<NodeChild*>{wrapper, last, direct}));
}

TEST(TransformTest, InsertChildAtCountsNegativeIndicesFromTheEnd) {
    struct Case {
        const char* name;
        int index;
        int existing; // -1: a new node, else the index of the child inserted again
        std::vector<std::string> order;
    };
    // With a, b, c present, a negative index counts back from the size, so -1 resolves to 3 - 1 =
    // 2, before c, and indices outside 0..size clamp to the ends. For a child already in the list,
    // the expected orders fit an index resolved against all three before it leaves: b at -1
    // resolves to 2, and once b is out, a, c leave it at the end.
    const std::vector<Case> cases = {
        {"-1 goes before the last", -1, -1, {"a", "b", "n", "c"}},
        {"-3 goes first", -3, -1, {"n", "a", "b", "c"}},
        {"0 goes first", 0, -1, {"n", "a", "b", "c"}},
        {"1", 1, -1, {"a", "n", "b", "c"}},
        {"3 goes last", 3, -1, {"a", "b", "c", "n"}},
        {"past the end goes last", 9, -1, {"a", "b", "c", "n"}},
        {"before the start goes first", -9, -1, {"n", "a", "b", "c"}},
        {"an existing child leaves first", 2, 0, {"b", "c", "a"}},
        {"an existing child at -1", -1, 1, {"a", "c", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        Transform root;
        std::vector<ProbeNode*> probes = {new ProbeNode(&journal, "a"), new ProbeNode(&journal, "b"), new ProbeNode(&journal, "c")};
        for (ProbeNode* p : probes) {
            root.addChild(p, false);
        }
        ProbeNode* inserted = c.existing < 0 ? new ProbeNode(&journal, "n") : probes[c.existing];
        // Told not to wrap, insertion returns nullptr.
        EXPECT_EQ(root.insertChildAt(inserted, c.index, false), nullptr);

        std::vector<std::string> order;
        for (NodeChild* child : root.children) {
            order.push_back(dynamic_cast<ProbeNode*>(child)->label);
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(inserted->parents, (std::vector<Transform*>{&root}));
    }
}

TEST(TransformTest, InsertChildAtCanWrap) {
    Transform root;
    auto* a = new Bare();
    auto* b = new Bare();
    root.addChild(a, false);
    root.addChild(b, false);
    auto* node = new Bare();
    Transform* wrapper = root.insertChildAt(node, -1, true);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(root.children, (std::vector<NodeChild*>{a, wrapper, b}));
    EXPECT_EQ(wrapper->children, (std::vector<NodeChild*>{node}));
    EXPECT_EQ(wrapper->parents, (std::vector<Transform*>{&root}));
}

TEST(TransformTest, RemovalHandsTheChildBackUnparented) {
    Transform root;
    auto* a = new Bare();
    // b and c are held by unique_ptr because removal leaves deleting them to the caller; a stays
    // with root, which deletes it.
    auto b = std::make_unique<Bare>();
    auto c = std::make_unique<Bare>();
    root.addChild(a, false);
    root.addChild(b.get(), false);
    root.addChild(c.get(), false);

    // removeChild returns the index the child held; an absent or null child gives unsigned -1.
    EXPECT_EQ(root.removeChild(b.get()), 1u);
    EXPECT_TRUE(b->parents.empty());
    EXPECT_EQ(root.removeChild(b.get()), static_cast<unsigned>(-1));
    EXPECT_EQ(root.removeChild(nullptr), static_cast<unsigned>(-1));

    // With b gone the children are a and c, so index 1 is c.
    root.removeChildAtIndex(1);
    EXPECT_TRUE(c->parents.empty());
    EXPECT_EQ(root.children, (std::vector<NodeChild*>{a}));
}

TEST(TransformTest, RemoveChildAtIndexPastTheEndFails) {
    Transform root;
    root.addChild(new Bare(), false);
    // An index equal to the size throws std::out_of_range and leaves the list as it was.
    EXPECT_THROW(root.removeChildAtIndex(1), std::out_of_range);
    EXPECT_EQ(root.children.size(), 1u);
}

TEST(TransformTest, HasChildAndHasDescendant) {
    Transform root;
    auto* direct = new Bare();
    auto* wrapped = new Bare();
    auto* entity = new Entity();
    auto* insideEntity = new Bare();
    Bare stranger;
    root.addChild(direct, false);
    Transform* wrapper = root.addChild(wrapped);
    root.addChild(entity, false);
    entity->childTransform->addChild(insideEntity, false);

    EXPECT_TRUE(root.hasChild(direct));
    EXPECT_TRUE(root.hasChild(wrapper));
    // hasChild looks at direct children only, and the wrapped node's parent is the wrapper.
    EXPECT_FALSE(root.hasChild(wrapped));
    EXPECT_FALSE(root.hasChild(nullptr));

    EXPECT_TRUE(root.hasDescendant(direct));
    EXPECT_TRUE(root.hasDescendant(wrapped));
    EXPECT_FALSE(root.hasDescendant(&stranger));
    EXPECT_FALSE(root.hasDescendant(nullptr));
    // The search goes down through transforms only, not into an entity's own transform.
    EXPECT_TRUE(root.hasDescendant(entity));
    EXPECT_FALSE(root.hasDescendant(insideEntity));
}

TEST(TransformTest, ASecondParentIsAnErrorAndTheFirstStillCounts) {
    LogCapture log;
    Transform first, second;
    first.translate(1.0f, 0.0f, 0.0f);
    second.translate(0.0f, 9.0f, 0.0f);
    auto* child = new Transform();
    first.addChild(child, false);
    second.addChild(child, false);

    EXPECT_EQ(log.texts(Log::Level::Error),
              std::vector<std::string>{"Transform should never have more than one parent"});
    // Both parents are recorded despite the error, but the world matrix follows the first,
    // translated by (1, 0, 0).
    EXPECT_EQ(child->parents, (std::vector<Transform*>{&first, &second}));
    expectVec3(worldOrigin(*child), {1.0f, 0.0f, 0.0f});
    second.removeChild(child); // one owner only
}

TEST(TransformTest, ParentingToAnAncestorIsAnError) {
    struct Case {
        const char* name;
        int depth; // how far up the chain the new child sits; 0 is the transform itself
    };
    const std::vector<Case> cases = {{"itself", 0}, {"its parent", 1}, {"its grandparent", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Transform root;
        auto* middle = new Transform();
        auto* bottom = new Transform();
        root.addChild(middle, false);
        middle->addChild(bottom, false);
        Transform* ancestors[] = {bottom, middle, &root};

        // Depth 0 makes bottom its own child.
        bottom->addChild(ancestors[c.depth], false);
        // A parented ancestor also gains a second parent, which is reported after.
        const std::vector<std::string> errors = log.texts(Log::Level::Error);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0], "Cannot parent a node to one of it's ancestors");
        // The program went on, so the cycle was made; undo it before the tree is destroyed.
        EXPECT_TRUE(bottom->hasChild(ancestors[c.depth]));
        bottom->removeChild(ancestors[c.depth]);
    }
}

TEST(TransformTest, ParentingErrorsEndTheProgramWhenErrorsAreFatal) {
    // EXPECT_EXIT runs each block in a child process, so the fatal flag and the leaked objects
    // stay there; the process must exit with code 1 and print the error text.
    EXPECT_EXIT(
        {
            Log::throwOnError = true;
            Transform root;
            auto* child = new Transform();
            root.addChild(child, false);
            child->addChild(&root, false);
        },
        testing::ExitedWithCode(1), "Cannot parent a node to one of it's ancestors");
    // addParent alone, without addChild, already reports the second parent.
    EXPECT_EXIT(
        {
            Log::throwOnError = true;
            Transform a;
            Transform b;
            Transform child;
            child.addParent(&a);
            child.addParent(&b);
        },
        testing::ExitedWithCode(1), "Transform should never have more than one parent");
}

TEST(TransformTest, UpdateReachesChildrenAppendedDuringThePass) {
    std::vector<std::string> journal;
    Transform root;
    root.addChild(new ProbeNode(&journal, "first"), false);
    root.addChild(new Bare(), false);
    root.addChild(new Spawner(&journal), false);

    // Bare is skipped because it is not updatable, and the probe spawned mid-pass is updated in
    // that same pass, so the loop must see children appended during it.
    root.update(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"update first", "update spawner", "update spawned"}));
}

TEST(TransformTest, DestructionReleasesResourcesAndDeletesTheRest) {
    std::vector<std::string> journal;
    SharedMesh* kept = nullptr;
    SharedMesh* manual = nullptr;
    {
        Transform root;
        root.addChild(new ProbeNode(&journal, "probe"), false);

        auto* counted = new SharedMesh(&journal, "counted once", true);
        counted->incrementReferenceCount();
        root.addChild(counted, false);

        kept = new SharedMesh(&journal, "counted twice", true);
        // kept starts at 2, so the release leaves 1 and it survives; manual is not auto-released
        // and is not deleted either, so the test deletes both afterwards.
        kept->referenceCount = 2;
        root.addChild(kept, false);

        manual = new SharedMesh(&journal, "not auto-released", false);
        root.addChild(manual, false);

        auto* entity = new Entity();
        entity->childTransform->addChild(new ProbeNode(&journal, "inside entity"), false);
        // Wrapped by default, so root's last child is the wrapper, which goes first and takes the
        // entity and its probe with it.
        root.addChild(entity);
    }
    // From the back: the wrapped entity, then the resources, then the probe.
    EXPECT_EQ(journal, (std::vector<std::string>{"delete inside entity", "delete counted once", "delete probe"}));
    EXPECT_EQ(kept->referenceCount, 1);
    EXPECT_EQ(manual->referenceCount, -1);
    delete kept;
    delete manual;
}

// A shared mesh or sound that another holder keeps must not point at a parent
// that has gone: its world position is asked for every step.
TEST(TransformTest, AResourceThatOutlivesItsParentForgetsIt) {
    std::vector<std::string> journal;
    auto* shared = new SharedMesh(&journal, "shared", true);
    shared->referenceCount = 3; // two parents below and one other holder
    Transform survivor;
    survivor.translate(7.0f, 8.0f, 9.0f);
    survivor.addChild(shared, false);
    {
        Transform doomed;
        doomed.translate(1.0f, 2.0f, 3.0f);
        doomed.addChild(shared)->translate(4.0f, 5.0f, 6.0f);
        ASSERT_EQ(shared->parents.size(), 2u);
    }
    // The wrapper went with its parent and released the mesh on the way.
    EXPECT_EQ(shared->referenceCount, 2);
    // The destroyed wrapper also left the mesh's parent list, so firstParent is the survivor and
    // the world position is the survivor's translation.
    ASSERT_EQ(shared->parents.size(), 1u);
    EXPECT_EQ(shared->firstParent(), &survivor);
    EXPECT_EQ(shared->getWorldPos(0), glm::vec3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(shared->calculateDepth(), 1u);

    // Moved on from the survivor, the count now stands for the next parent and the other holder.
    survivor.removeChild(shared);
    {
        Transform last;
        last.addChild(shared)->translate(1.0f, 0.0f, 0.0f);
    }
    // Neither adding nor removing changed the count; only last's wrapper released it, from 2 to 1,
    // so the mesh is still alive, parentless and at the origin.
    EXPECT_TRUE(shared->parents.empty());
    EXPECT_EQ(shared->getWorldPos(0), glm::vec3(0.0f));
    EXPECT_TRUE(journal.empty());
    // This drops the count to zero and deletes the mesh.
    shared->decrementAndDelete();
    EXPECT_EQ(journal, std::vector<std::string>{"delete shared"});
}

TEST(TransformTest, LoadAndUnloadPassToLoadableChildren) {
    std::vector<std::string> journal;
    Transform root;
    auto* a = new ProbeNode(&journal, "a");
    // a is wrapped, so load must pass through the wrapper; the Bare added next is not loadable and
    // is skipped.
    root.addChild(a);
    root.addChild(new Bare(), false);
    auto* b = new ProbeNode(&journal, "b");
    root.addChild(b, false);

    root.load();
    EXPECT_TRUE(root.loaded);
    EXPECT_TRUE(a->loaded);
    EXPECT_TRUE(b->loaded);
    root.unload();
    EXPECT_FALSE(root.loaded);
    EXPECT_FALSE(a->loaded);
    // unload visits the children in the same order as load.
    EXPECT_EQ(journal, (std::vector<std::string>{"load a", "load b", "unload a", "unload b"}));
}

TEST(TransformTest, RenderAppliesModelMatricesOnTheStackAndRestoresIt) {
    std::vector<std::string> journal;
    MatrixStack stack;
    RenderOptions options;
    const glm::mat4 before = glm::scale(identity, {3.0f, 3.0f, 3.0f});
    // A scale already on the stack must stay on the left of every product the children see.
    stack.currentModelMatrix = before;

    Transform root;
    root.translate(1.0f, 2.0f, 3.0f);
    auto* shallow = new ProbeNode(&journal, "shallow");
    root.addChild(shallow, false);
    // The wrapper is the transform that gets rotated, so deep sits two transforms below the
    // stack's starting matrix.
    Transform* wrapper = root.addChild(new Bare());
    wrapper->rotate(90.0f, 0.0f, 1.0f, 0.0f);
    auto* deep = new ProbeNode(&journal, "deep");
    wrapper->addChild(deep, false);

    root.render(&stack, &options);

    ASSERT_EQ(shallow->seenModels.size(), 1u);
    expectMat4(shallow->seenModels[0], before * root.getModelMatrix());
    // The recorded depths follow the nesting: one push for root, a second for the wrapper.
    EXPECT_EQ(shallow->seenDepths[0], 1u);
    ASSERT_EQ(deep->seenModels.size(), 1u);
    expectMat4(deep->seenModels[0], before * root.getModelMatrix() * wrapper->getModelMatrix());
    EXPECT_EQ(deep->seenDepths[0], 2u);

    // Every push was popped and the caller's matrix restored.
    EXPECT_TRUE(stack.modelMatrixStack.empty());
    expectMat4(stack.currentModelMatrix, before);
}

// A transform never moved (or reset) hands its children the stack as it is,
// without a push, a product or a pop.
TEST(TransformTest, RenderSkipsThePushForIdentityAndEverythingWhenInvisible) {
    struct Case {
        const char* name;
        void (*prepare)(Transform&);
        bool drawn;
        bool applied;
    };
    // Any real change, even a translation by zero, makes the transform apply its matrix; reset
    // returns it to the skip, and invisibility skips the children too.
    const std::vector<Case> cases = {
        {"never moved", [](Transform&) {}, true, false},
        {"reset after a move",
         [](Transform& t) {
             t.translate(1.0f, 0.0f, 0.0f);
             t.reset();
         },
         true, false},
        {"moved by zero", [](Transform& t) { t.translate(0.0f, 0.0f, 0.0f); }, true, true},
        {"invisible", [](Transform& t) { t.setVisible(false); }, false, false},
        {"indicators on without an indicator",
         [](Transform&) { orva::drawTransformIndicators = true; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        MatrixStack stack;
        RenderOptions options;
        Transform t;
        auto* probe = new ProbeNode(&journal, "probe");
        t.addChild(probe, false);
        c.prepare(t);

        t.render(&stack, &options);
        // The flag is global, so it is cleared at once for the later cases and tests.
        orva::drawTransformIndicators = false;

        ASSERT_EQ(probe->seenModels.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_EQ(probe->seenMvpDirty[0], c.applied);
            EXPECT_EQ(probe->seenDepths[0], c.applied ? 1u : 0u);
            expectMat4(probe->seenModels[0], identity);
        }
        EXPECT_EQ(stack.mvpDirty, c.applied) << "only a push and pop mark the product";
        EXPECT_TRUE(stack.modelMatrixStack.empty());
    }
}

TEST(TransformTest, PrintHierarchyDrawsTheTree) {
    std::vector<std::string> journal;
    Transform root;
    auto* branch = new Transform();
    auto* twig = new ProbeNode(&journal, "twig");
    auto* leaf = new ProbeNode(&journal, "leaf");
    root.addChild(branch, false);
    branch->addChild(twig, false);
    root.addChild(leaf, false);

    std::vector<unsigned> open;
    testing::internal::CaptureStdout();
    // Each line is the prefix bytes for its depth, the class name and the address; open holds the
    // levels that still have siblings below.
    root.printHierarchy(0, true, open);
    const std::string expected = "Transform " + addressOf(&root) + "\n" +             //
                                 "\xC3\xC4Transform " + addressOf(branch) + "\n" +     //
                                 "\xB3 \xC0\xC4ProbeNode " + addressOf(twig) + "\n" + //
                                 "\xC0\xC4ProbeNode " + addressOf(leaf) + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_TRUE(open.empty());

    // Below a line that is not last, its level stays open for the children.
    open = {4};
    testing::internal::CaptureStdout();
    branch->printHierarchy(1, false, open);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\xC3\xC4Transform " + addressOf(branch) + "\n" +
                                                          "\xB3 \xC0\xC4ProbeNode " + addressOf(twig) +
                                                          "\n");
    // Entries added for deeper levels are removed again, so the caller's {4} comes back unchanged.
    EXPECT_EQ(open, std::vector<unsigned>{4});
}
