/*
 * Tests for the scene-graph node types. Small mix-in classes each combine some node interfaces,
 * and the tests check the type mask and the facet pointers that result, including on copies and
 * assignments. They also cover reference counting with deletion at zero, the parent list of a
 * child, ancestor search, depth counting, world-position lookup and hierarchy printing. The
 * mix-ins use virtual inheritance, so an object has one Node part, and dynamic_cast gives the
 * expected pointer for each facet.
 */
#include "Expectations.h"
#include "LogCapture.h"

#include "core/Entity.h"
#include "core/NodeChild.h"
#include "core/NodeContent.h"
#include "core/NodeLoadable.h"
#include "core/NodeRenderable.h"
#include "core/NodeResource.h"
#include "core/NodeUpdatable.h"
#include "core/Transform.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Named (not anonymous) so the printed class names are predictable.
namespace node_test {

// Takes three interfaces at once, giving one case where several facets must be set together on the
// same object.
class Drawable : public virtual NodeRenderable, public virtual NodeLoadable, public virtual NodeChild {
public:
    void render(MatrixStack*, RenderOptions*) override {}
};

class Ticker : public virtual NodeUpdatable, public virtual NodeChild {
public:
    void update(Step*) override {}
};

class Leaf : public virtual NodeChild {};

class Content : public virtual NodeContent {};

// Reports its own destruction, so release tests can see whether it happened.
class Counted : public virtual NodeResource {
public:
    // Points to a flag owned by the test, so the test can still read it after this object is
    // deleted.
    bool* destroyed;
    // The first argument is passed straight to NodeResource and decides whether decrementAndDelete
    // may delete the object.
    Counted(bool autoRelease, bool* destroyed) : NodeResource(autoRelease), destroyed(destroyed) {}
    ~Counted() override { *destroyed = true; }
};

class ChildResource : public virtual NodeResource, public virtual NodeChild {
public:
    // Always auto-release, so copies and assignments of it show the count in isolation from
    // deletion.
    ChildResource() : NodeResource(true) {}
};

} // namespace node_test

using namespace node_test;

namespace {

// The facet pointers an object should have: each is either null or the object's own part.
struct Facets {
    bool renderable, updatable, child, resource, loadable, transform;
};

// Compares each facet pointer with the object's own part from dynamic_cast, or with null when that
// facet is absent. A pointer to the wrong part, or one left over from a copied source, fails here.
void expectFacets(Node* node, const Facets& f) {
    EXPECT_EQ(node->asNodeRenderable, f.renderable ? dynamic_cast<NodeRenderable*>(node) : nullptr);
    EXPECT_EQ(node->asNodeUpdatable, f.updatable ? dynamic_cast<NodeUpdatable*>(node) : nullptr);
    EXPECT_EQ(node->asNodeChild, f.child ? dynamic_cast<NodeChild*>(node) : nullptr);
    EXPECT_EQ(node->asNodeResource, f.resource ? dynamic_cast<NodeResource*>(node) : nullptr);
    EXPECT_EQ(node->asNodeLoadable, f.loadable ? dynamic_cast<NodeLoadable*>(node) : nullptr);
    EXPECT_EQ(node->asTransform, f.transform ? dynamic_cast<Transform*>(node) : nullptr);
    // None of the types tested here set the UI or shadable facets, so these two must stay null in
    // every case.
    EXPECT_EQ(node->asNodeUI, nullptr);
    EXPECT_EQ(node->asNodeShadable, nullptr);
}

} // namespace

TEST(NodeTest, MixInsSetTheirTypeBitsAndOnlyTheirFacetPointers) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Node>()> make;
        std::int32_t mask;
        Facets facets;
    };
    bool destroyed = false;
    // Each row gives the expected nodeType and facets. Every mask is odd, starting from the plain
    // node's 0x01. The resource rows show that NodeResource alone also sets the loadable facet.
    // Entity has Transform's mask, 0x2F, but its transform facet stays null.
    const std::vector<Case> cases = {
        {"plain node", [] { return std::make_unique<Node>(); }, 0x01, {false, false, false, false, false, false}},
        {"content", [] { return std::make_unique<Content>(); }, 0x01, {false, false, false, false, false, false}},
        {"renderable + loadable + child", [] { return std::make_unique<Drawable>(); }, 0x2B,
         {true, false, true, false, true, false}},
        {"updatable + child", [] { return std::make_unique<Ticker>(); }, 0x0D, {false, true, true, false, false, false}},
        {"resource", [&] { return std::make_unique<Counted>(false, &destroyed); }, 0x31,
         {false, false, false, true, true, false}},
        {"resource + child", [] { return std::make_unique<ChildResource>(); }, 0x39,
         {false, false, true, true, true, false}},
        {"transform", [] { return std::make_unique<Transform>(); }, 0x2F, {true, true, true, false, true, true}},
        {"entity", [] { return std::make_unique<Entity>(); }, 0x2F, {true, true, true, false, true, false}},
    };
    // Each case builds a fresh node. The name check shows that every constructor leaves the
    // default "UNNAMED".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Node> node = c.make();
        EXPECT_EQ(node->nodeType, c.mask);
        EXPECT_EQ(node->name, "UNNAMED");
        expectFacets(node.get(), c.facets);
    }
}

// A copied object must point its facets at its own parts, not at the source's, while still copying
// plain fields such as name and visible.
TEST(NodeTest, CopiesPointOnlyIntoThemselves) {
    Drawable drawable;
    drawable.name = "original";
    drawable.visible = false;
    Drawable drawableCopy(drawable);
    EXPECT_EQ(drawableCopy.name, "original");
    EXPECT_FALSE(drawableCopy.visible);
    EXPECT_EQ(drawableCopy.nodeType, 0x2B);
    expectFacets(&drawableCopy, {true, false, true, false, true, false});

    ChildResource resource;
    // With the source's count at 1, the copy's count of 0 shows that holders are not copied.
    resource.incrementReferenceCount();
    ChildResource resourceCopy(resource);
    EXPECT_EQ(resourceCopy.nodeType, 0x39);
    expectFacets(&resourceCopy, {false, false, true, true, true, false});
    EXPECT_EQ(resourceCopy.referenceCount, 0) << "a copy has no holders yet";

    Ticker ticker;
    Ticker assigned;
    // Assignment is checked as well as copy construction, since both must leave the facet pointers
    // on the target.
    assigned = ticker;
    expectFacets(&assigned, {false, true, true, false, false, false});
}

TEST(NodeTest, CopiedOrAssignedChildKeepsItsOwnPlaceInTheTree) {
    Transform parent;
    Leaf leaf;
    leaf.addParent(&parent);

    // The copy starts with no parents, because a parent's list of children would not include it.
    Leaf copy(leaf);
    EXPECT_TRUE(copy.parents.empty()) << "the parent does not list the copy";

    Transform other;
    Leaf placed;
    placed.addParent(&other);
    // The target keeps its own parent, other, and not leaf's parent.
    placed = leaf;
    ASSERT_EQ(placed.parents.size(), 1u);
    EXPECT_EQ(placed.parents[0], &other);
}

TEST(NodeTest, AssignedResourceKeepsItsOwnReferenceCount) {
    ChildResource counted;
    counted.referenceCount = 3;
    ChildResource target;
    target.referenceCount = 1;
    // The target keeps the 1 it had, not the source's 3, since the count belongs to the object's
    // own holders.
    target = counted;
    EXPECT_EQ(target.referenceCount, 1);
}

// For an auto-release resource, a release from 1 or from 0 deletes it. For example, 3 with two
// releases leaves 1. Without auto-release nothing is deleted, and the count goes below zero: 1
// with four releases leaves -3.
TEST(NodeTest, ReleaseDeletesAnAutoReleaseResourceAtZeroOrMinusOne) {
    struct Case {
        bool autoRelease;
        int count;
        int releases;
        bool deleted;
        int countLeft; // when it survives
    };
    const std::vector<Case> cases = {
        {true, 1, 1, true, 0},    {true, 0, 1, true, 0},   {true, 2, 1, false, 1},
        {true, 3, 2, false, 1},   {false, 1, 1, false, 0}, {false, 0, 1, false, -1},
        {false, 1, 4, false, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("autoRelease " + std::to_string(c.autoRelease) + ", count " + std::to_string(c.count) +
                     ", releases " + std::to_string(c.releases));
        bool destroyed = false;
        // The object is allocated with new because decrementAndDelete may delete it. When it
        // survives, the test deletes it below.
        auto* resource = new Counted(c.autoRelease, &destroyed);
        resource->referenceCount = c.count;
        for (int i = 0; i < c.releases; ++i) {
            resource->decrementAndDelete();
        }
        EXPECT_EQ(destroyed, c.deleted);
        // destroyed is read only through the test's own flag, because after deletion the resource
        // must not be touched.
        if (!destroyed) {
            EXPECT_EQ(resource->referenceCount, c.countLeft);
            delete resource;
        }
    }
}

// Two increments from 0 need two releases to reach the deletion.
TEST(NodeTest, IncrementThenReleaseBalances) {
    bool destroyed = false;
    auto* resource = new Counted(true, &destroyed);
    resource->incrementReferenceCount();
    resource->incrementReferenceCount();
    EXPECT_EQ(resource->referenceCount, 2);
    resource->decrementAndDelete();
    EXPECT_FALSE(destroyed);
    resource->decrementAndDelete();
    EXPECT_TRUE(destroyed);
}

TEST(NodeTest, RemoveParentDropsOnlyTheLastMatchingEntry) {
    Transform a, b, absent;
    Leaf leaf;
    leaf.addParent(&a);
    leaf.addParent(&b);
    leaf.addParent(&a);

    // From [a, b, a] only the last a is removed, which leaves [a, b].
    leaf.removeParent(&a);
    EXPECT_EQ(leaf.parents, (std::vector<Transform*>{&a, &b}));

    leaf.removeParent(&absent);
    EXPECT_EQ(leaf.parents, (std::vector<Transform*>{&a, &b}));

    // The flag is cleared first so that the check below proves removeParent sets it.
    leaf.worldMatrixDirty = false;
    leaf.removeParent(&a);
    EXPECT_EQ(leaf.parents, (std::vector<Transform*>{&b}));
    EXPECT_TRUE(leaf.worldMatrixDirty) << "losing a parent moves the node";
}

// The search goes through every parent recursively, not just the first: root is reached only
// through second. A null target and a node with no parents both give false.
TEST(NodeTest, HasAncestorSearchesEveryParent) {
    Transform root, first, second, unrelated;
    second.addParent(&root);
    Leaf leaf;
    leaf.addParent(&first);
    leaf.addParent(&second);

    EXPECT_TRUE(leaf.hasAncestor(&first));
    EXPECT_TRUE(leaf.hasAncestor(&second));
    EXPECT_TRUE(leaf.hasAncestor(&root)) << "reached only through the second parent";
    EXPECT_FALSE(leaf.hasAncestor(&unrelated));
    EXPECT_FALSE(leaf.hasAncestor(nullptr));
    EXPECT_FALSE(root.hasAncestor(&second));
}

// With no parents, firstParent returns nullptr and logs exactly one warning. With parents, it
// returns the first one added and logs nothing.
TEST(NodeTest, FirstParentWarnsWhenThereIsNone) {
    LogCapture log;
    Transform a, b;
    Leaf leaf;
    EXPECT_EQ(leaf.firstParent(), nullptr);
    EXPECT_EQ(log.texts(Log::Level::Warning), std::vector<std::string>{"The list of parents was empty - Return nullptr"});

    log.clear();
    leaf.addParent(&a);
    leaf.addParent(&b);
    EXPECT_EQ(leaf.firstParent(), &a);
    EXPECT_TRUE(log.entries().empty());
}

// When warnings are fatal, the same warning ends the process with code 1, and its text appears in
// the death-test output.
TEST(NodeTest, FirstParentWarningEndsTheProgramWhenWarningsAreFatal) {
    EXPECT_EXIT(
        {
            Log::throwOnWarning = true;
            Leaf leaf;
            leaf.firstParent();
        },
        testing::ExitedWithCode(1), "The list of parents was empty - Return nullptr");
}

// The argument selects which parent to start from, and the count then follows first parents. From
// bottom: bottom, middle, top gives 3. From top, which has no parent, the result is 1. Index 2 is
// past the two parents, so the result is 0.
TEST(NodeTest, CalculateDepthCountsTransformsUpThroughFirstParents) {
    Transform top, middle, bottom, side;
    middle.addParent(&top);
    bottom.addParent(&middle);
    Leaf leaf;
    leaf.addParent(&bottom);
    leaf.addParent(&top);

    EXPECT_EQ(leaf.calculateDepth(0), 3u);
    EXPECT_EQ(leaf.calculateDepth(1), 1u);
    EXPECT_EQ(leaf.calculateDepth(2), 0u);
    EXPECT_EQ(side.calculateDepth(0), 0u);
}

// Index 0 is b, whose translation is zero, so the climb goes on to a. a's origin is root's matrix
// applied to (1, 0, 0), which is 10 + 2 times 1 = 12.
TEST(NodeTest, GetWorldPosIsTheOriginOfTheParent) {
    // root (10, 0, 0) scaled 2 > a (1, 0, 0) > b (0, 0, 0) turned > leaf
    Transform root, a, b;
    root.translate(10.0f, 0.0f, 0.0f);
    root.scale(2.0f, 2.0f, 2.0f, false);
    a.translate(1.0f, 0.0f, 0.0f);
    b.rotate(90.0f, 0.0f, 0.0f, 1.0f);
    a.addParent(&root);
    b.addParent(&a);
    Leaf leaf;
    leaf.addParent(&b);
    leaf.addParent(&a);
    leaf.addParent(&root);

    // b adds nothing to a's origin; a's is root's world matrix applied to (1, 0, 0).
    expectVec3(leaf.getWorldPos(0), {12.0f, 0.0f, 0.0f});
    // getWorldPos also stores its result in worldPosition.
    expectVec3(leaf.worldPosition, {12.0f, 0.0f, 0.0f});
    expectVec3(leaf.getWorldPos(1), {12.0f, 0.0f, 0.0f});
    // A parent without parent gives its own translation; its scale does not apply.
    expectVec3(leaf.getWorldPos(2), {10.0f, 0.0f, 0.0f});

    leaf.worldPosition = {7.0f, 7.0f, 7.0f};
    // Index 3 is past the three parents. The result is the zero vector, and the stored
    // worldPosition is left unchanged.
    expectVec3(leaf.getWorldPos(3), {0.0f, 0.0f, 0.0f});
    expectVec3(leaf.worldPosition, {7.0f, 7.0f, 7.0f});
}

// b and a have zero translations, so the climb reaches root. Root's own translation (5, 6, 7) is
// the result, and its rotation does not apply.
TEST(NodeTest, GetWorldPosClimbsPastZeroTranslationsToTheRoot) {
    Transform root, a, b;
    root.translate(5.0f, 6.0f, 7.0f);
    root.rotate(45.0f, 0.0f, 1.0f, 0.0f);
    a.scale(3.0f, 3.0f, 3.0f);
    a.addParent(&root);
    b.addParent(&a);
    Leaf leaf;
    leaf.addParent(&b);
    expectVec3(leaf.getWorldPos(0), {5.0f, 6.0f, 7.0f});

    // Any non-zero translation stops the climb.
    b.translate(0.0f, 0.5f, 0.0f);
    // b's (0, 0.5, 0) becomes (0, 1.5, 0) through a's scale of 3. The rotation about y leaves it
    // unchanged, and root's translation is then added.
    expectVec3(leaf.getWorldPos(0), {5.0f, 7.5f, 7.0f});
}

// The prefix depends on depth, on whether this node is last, and on which levels are listed in
// open. The namespace-qualified class name and the address follow the prefix. The check on open
// shows that printHierarchy hands the vector back as it was given.
TEST(NodeTest, PrintHierarchyWritesTheTreePrefixClassAndAddress) {
    struct Case {
        unsigned depth;
        bool last;
        std::vector<unsigned> open;
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {0, true, {}, ""},
        {0, false, {1}, ""},
        {1, false, {}, "\xC3\xC4"},
        {1, true, {1}, "\xC0\xC4"},
        {2, true, {1}, "\xB3 \xC0\xC4"},
        {3, false, {2}, "  \xB3 \xC3\xC4"},
        {3, true, {1, 2}, "\xB3 \xB3 \xC0\xC4"},
    };
    Leaf leaf;
    const std::string tail = "node_test::Leaf " + addressOf(&leaf) + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + " last " + std::to_string(c.last));
        std::vector<unsigned> open = c.open;
        // Output is captured from stdout, which is where printHierarchy writes.
        testing::internal::CaptureStdout();
        leaf.printHierarchy(c.depth, c.last, open);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.prefix + tail);
        EXPECT_EQ(open, c.open);
    }
}

// Here dynamic_cast<void*> gives the address of the most-derived object. The printed address must
// match it even though Drawable has several virtual bases.
TEST(NodeTest, PrintHierarchyShowsTheWholeObjectsAddress) {
    // Whichever part prints, the address is the object's own.
    Drawable drawable;
    std::vector<unsigned> open;
    testing::internal::CaptureStdout();
    drawable.printHierarchy(0, true, open);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "node_test::Drawable " + addressOf(dynamic_cast<void*>(&drawable)) + "\n");
}
