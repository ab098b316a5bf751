/*
 * Tests an entity that owns a child transform and passes update, render, load, parenting and dirty
 * marking on to it. The fixture hangs a probe under that transform; the probe writes what reaches
 * it into a shared journal and records the matrix stack depth it is drawn at, so each test reads
 * off which calls went through. Enable, visibility and ownership flags decide what is passed on
 * and what the destructor deletes.
 */
#include "Expectations.h"
#include "ProbeNode.h"

#include "core/Entity.h"
#include "core/Transform.h"
#include "core/MatrixStack.h"
#include "rendering/RenderOptions.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <vector>


namespace {

// An entity with a probe under its own transform.
class EntityTest : public ::testing::Test {
protected:
    // Declared before entity so it is destroyed after it: the probe, deleted along with the
    // entity's owned transform, still has a live journal to write to.
    std::vector<std::string> journal;
    Entity entity;
    ProbeNode* probe = new ProbeNode(&journal);

    void SetUp() override { entity.childTransform->addChild(probe, false); }
};

} // namespace

static_assert(!std::is_copy_constructible_v<Entity>, "an entity owns its transform");

TEST_F(EntityTest, StartsWithItsOwnTransform) {
    ASSERT_NE(entity.childTransform, nullptr);
    EXPECT_TRUE(entity.updateEnabled);
    EXPECT_TRUE(entity.ownsTransform);
    EXPECT_TRUE(entity.childTransform->parents.empty());
}

TEST_F(EntityTest, UpdatePassesOnOnlyWhileEnabled) {
    entity.update(nullptr);
    entity.updateEnabled = false;
    entity.update(nullptr);
    entity.updateEnabled = true;
    entity.update(nullptr);
    // Only the two calls made while enabled reach the probe; the disabled one in the middle adds
    // nothing.
    EXPECT_EQ(journal, (std::vector<std::string>{"update", "update"}));
}

TEST_F(EntityTest, RenderPassesOnOnlyWhileVisible) {
    MatrixStack stack;
    RenderOptions options;
    entity.render(&stack, &options);
    entity.setVisible(false);
    entity.render(&stack, &options);
    // Drawn once; the child transform was never moved, so it pushed nothing.
    EXPECT_EQ(probe->seenDepths, std::vector<std::size_t>{0});
    EXPECT_TRUE(stack.modelMatrixStack.empty());

    // The transform's own visibility still counts on its own.
    entity.setVisible(true);
    // The entity is visible again but its transform is hidden, so the probe's depth list stays at
    // one entry.
    entity.childTransform->setVisible(false);
    entity.render(&stack, &options);
    EXPECT_EQ(probe->seenDepths.size(), 1u);
}

TEST_F(EntityTest, LoadAndUnloadPassOnAndSetTheFlag) {
    entity.load();
    EXPECT_TRUE(entity.loaded);
    EXPECT_TRUE(entity.childTransform->loaded);
    EXPECT_TRUE(probe->loaded);
    entity.unload();
    EXPECT_FALSE(entity.loaded);
    EXPECT_FALSE(entity.childTransform->loaded);
    EXPECT_FALSE(probe->loaded);
    EXPECT_EQ(journal, (std::vector<std::string>{"load", "unload"}));
}

TEST_F(EntityTest, ParentingReachesTheChildTransform) {
    Transform a, b;
    entity.addParent(&a);
    // addParent records the parent on both the entity and its child transform and marks both
    // dirty.
    EXPECT_EQ(entity.parents, std::vector<Transform*>{&a});
    EXPECT_EQ(entity.childTransform->parents, std::vector<Transform*>{&a});
    EXPECT_TRUE(entity.worldMatrixDirty);
    EXPECT_TRUE(entity.childTransform->worldMatrixDirty);

    // Removing a transform that is not a parent leaves the list unchanged.
    entity.removeParent(&b);
    EXPECT_EQ(entity.parents.size(), 1u);
    entity.removeParent(&a);
    EXPECT_TRUE(entity.parents.empty());
    EXPECT_TRUE(entity.childTransform->parents.empty());
}

TEST_F(EntityTest, HangsUnderATransformThroughItsChildTransform) {
    Transform root;
    root.translate(1.0f, 0.0f, 0.0f);
    entity.childTransform->translate(0.0f, 2.0f, 0.0f);
    root.addChild(&entity, false);

    // The root's move and the child transform's own add up: (1, 0, 0) + (0, 2, 0) = (1, 2, 0).
    expectVec3(worldOrigin(*entity.childTransform), {1.0f, 2.0f, 0.0f});
    // A later move of the parent reaches the entity's transform through the entity.
    root.translate(0.0f, 0.0f, 3.0f);
    expectVec3(worldOrigin(*entity.childTransform), {1.0f, 2.0f, 3.0f});
    expectVec3(probe->getWorldPos(0), {1.0f, 2.0f, 3.0f});

    root.removeChild(&entity); // the fixture owns the entity
    // Once detached, only the child transform's own move of (0, 2, 0) is left.
    expectVec3(worldOrigin(*entity.childTransform), {0.0f, 2.0f, 0.0f});
}

TEST_F(EntityTest, MarkWorldMatrixDirtyReachesEverythingBelow) {
    auto* inner = new Transform();
    entity.childTransform->addChild(inner, false);
    // Reading the world matrix clears the dirty flags down to inner, as the asserts check; the
    // entity's own flag is cleared by hand so all three start clean.
    inner->getWorldMatrix();
    entity.worldMatrixDirty = false;
    ASSERT_FALSE(entity.childTransform->worldMatrixDirty);
    ASSERT_FALSE(inner->worldMatrixDirty);

    entity.markWorldMatrixDirty();
    EXPECT_TRUE(entity.worldMatrixDirty);
    EXPECT_TRUE(entity.childTransform->worldMatrixDirty);
    EXPECT_TRUE(inner->worldMatrixDirty);
}

TEST_F(EntityTest, PrintHierarchyShowsTheEntityThenItsTransform) {
    std::vector<unsigned> open;
    testing::internal::CaptureStdout();
    entity.printHierarchy(1, true, open);
    // The entity's own line is never the last; its transform's takes the real place.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\xC3\xC4" "Entity " + addressOf(&entity) + "\n" +                  //
                  "\xC0\xC4" "Transform " + addressOf(entity.childTransform) + "\n" + //
                  "  \xC0\xC4" "ProbeNode " + addressOf(probe) + "\n");
    // The open list comes back empty after printing.
    EXPECT_TRUE(open.empty());
}

TEST(EntityDestructionTest, DeletesItsTransformOnlyWhenItOwnsIt) {
    for (bool owns : {true, false}) {
        SCOPED_TRACE(owns ? "owns" : "does not own");
        std::vector<std::string> journal;
        auto* entity = new Entity();
        entity->childTransform->addChild(new ProbeNode(&journal));
        Transform* transform = entity->childTransform;
        // With ownsTransform false, deleting the entity leaves the transform and its probe alive;
        // the probe's deletion shows only once the test deletes the transform itself.
        entity->ownsTransform = owns;
        delete entity;
        EXPECT_EQ(journal, owns ? std::vector<std::string>{"delete"} : std::vector<std::string>{});
        if (!owns) {
            delete transform;
            EXPECT_EQ(journal, std::vector<std::string>{"delete"});
        }
    }
}
