#include "Expectations.h"
#include "LogCapture.h"

#include "core/Transform.h"
#include "physics/BulletWorld.h"
#include "physics/NodeBulletBody.h"

#include <btBulletDynamicsCommon.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A node is a body only after createRigidBody; until then each operation
// that needs the body warns, naming itself, and changes nothing.
TEST(BodylessNodeTest, OperationsNeedingTheBodyWarnAndDoNothingWithoutOne) {
    struct Case {
        const char* name;
        std::function<void(NodeBulletBody&)> call;
    };
    const std::vector<Case> cases = {
        {"moveBody", [](NodeBulletBody& n) { n.moveBody(1.0f, 2.0f, 3.0f, false); }},
        {"rotateBodyByQuaternion", [](NodeBulletBody& n) { n.rotateBodyByQuaternion(0.0f, 0.0f, 1.0f, 0.0f, true); }},
        {"rotateBodyByQuaternion", [](NodeBulletBody& n) { n.rotateBodyByAngle(90.0f, 0.0f, 0.0f, 1.0f, false); }},
        {"realign", [](NodeBulletBody& n) { n.realign(); }},
        {"applyForce", [](NodeBulletBody& n) { n.applyForce(glm::vec3(1.0f), glm::vec3(0.0f)); }},
        {"applyLinearForce", [](NodeBulletBody& n) { n.applyLinearForce(1.0f, 0.0f, 0.0f); }},
        {"applyImpulse", [](NodeBulletBody& n) { n.applyImpulse(glm::vec3(1.0f), glm::vec3(0.0f)); }},
        {"applyLinearImpulse", [](NodeBulletBody& n) { n.applyLinearImpulse(1.0f, 0.0f, 0.0f); }},
        {"getBodyCenter", [](NodeBulletBody& n) { expectVec3(n.getBodyCenter(), glm::vec3(4.0f, 5.0f, 6.0f)); }},
    };
    BulletWorld world(glm::vec3(0.0f, -9.8f, 0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        NodeBulletBody node(&world);
        node.bodyPosition = btVector3(4.0f, 5.0f, 6.0f);
        node.needsUpdate = false;
        c.call(node);
        const std::vector<std::string> warnings = log.texts(Log::Level::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings.front().find(std::string("NodeBulletBody::") + c.name + ":"), std::string::npos)
            << warnings.front();
        EXPECT_EQ(node.body, nullptr);
        EXPECT_FALSE(node.needsUpdate);
        expectVec3(node.childTransform->translationVector, glm::vec3(0.0f));
        EXPECT_EQ(node.childTransform->orientation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(world.world->getNumCollisionObjects(), 0);
    }
}

// createRigidBody needs a shape to build the body from and a world to put it
// in: without either it warns and makes nothing, and the node still works
// once it has both.
TEST(BodylessNodeTest, ABodyIsMadeOnlyWithAShapeAndAWorld) {
    LogCapture log;
    BulletWorld world(glm::vec3(0.0f, -9.8f, 0.0f));

    NodeBulletBody shapeless(&world);
    shapeless.createRigidBody(1.0f, 1, -1);
    EXPECT_EQ(shapeless.body, nullptr);
    EXPECT_EQ(world.world->getNumCollisionObjects(), 0);
    EXPECT_TRUE(log.contains(Log::Level::Warning,
                             "NodeBulletBody::createRigidBody: the node has no collision shape; no body made"));

    NodeBulletBody worldless(nullptr);
    worldless.shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)); // the node's to delete
    worldless.createRigidBody(1.0f, 1, -1);
    EXPECT_EQ(worldless.body, nullptr);
    EXPECT_TRUE(log.contains(Log::Level::Warning,
                             "NodeBulletBody::createRigidBody: the node has no physics world; no body made"));
    EXPECT_EQ(log.texts(Log::Level::Warning).size(), 2u);

    log.clear();
    shapeless.shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    shapeless.createRigidBody(1.0f, 1, -1);
    ASSERT_NE(shapeless.body, nullptr);
    EXPECT_EQ(world.world->getNumCollisionObjects(), 1);
    shapeless.moveBody(1.0f, 2.0f, 3.0f, false);
    shapeless.realign();
    expectVec3(shapeless.getBodyCenter(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(log.entries().empty());
}

// A second body replaces the first: the world holds one, and the first is
// freed (the sanitizer build sees a leak otherwise).
TEST(BodylessNodeTest, ASecondBodyReplacesTheFirst) {
    BulletWorld world(glm::vec3(0.0f, -9.8f, 0.0f));
    NodeBulletBody node(&world);
    node.shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    node.createRigidBody(1.0f, 1, -1);
    node.createRigidBody(0.0f, 2, 4);
    EXPECT_EQ(world.world->getNumCollisionObjects(), 1);
    ASSERT_NE(node.body, nullptr);
    EXPECT_EQ(world.world->getCollisionObjectArray()[0], node.body);
    EXPECT_EQ(node.body->getBroadphaseHandle()->m_collisionFilterGroup, 2);
}
