/*
 * Exercises NodeBulletBody and BulletWorld against a real Bullet world with a gravity of 9.8
 * downward, with every case run inside a GL context. The fixture owns one world and a list of cube
 * nodes made by makeCubeBody. TearDown deletes those nodes before the world, so a case that
 * deletes one of them itself must first pop it from the list. The cases cover fixed-step
 * integration, how a node's transform follows its body, velocity limits, rotations, collision
 * filters, forces and impulses, ray tests and deletion order. The file closes with what the bare
 * NodePhysicsBody defaults pass on.
 */
#include "CubeBody.h"
#include "Expectations.h"
#include "GLContext.h"
#include "ProbeNode.h"

#include "core/Step.h"
#include "core/Transform.h"
#include "physics/BulletWorld.h"
#include "physics/NodeBulletBody.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Meshes need a GL context, so every case runs with one.

namespace {

// Turns Bullet's vector into glm so that expectVec3 can compare the two.
glm::vec3 toGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}

// Rotations as quaternions (x, y, z, w), compared up to their sign.
void expectRotation(const btQuaternion& actual, const btQuaternion& expected) {
    // q and -q are the same rotation, so the actual quaternion is flipped before the components
    // are compared whenever its dot product with the expected one is negative.
    const float sign = actual.dot(expected) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(sign * actual[i], expected[i], 1e-4f) << "component " << i;
    }
}

// Only deltaTime is set; every other Step field keeps its default.
Step stepOf(double seconds) {
    Step step;
    step.deltaTime = seconds;
    return step;
}

class PhysicsTest : public GLContextTest {
protected:
    // Created afresh in SetUp with gravity (0, -9.8, 0), and deleted in TearDown after every node
    // in nodes.
    BulletWorld* world = nullptr;
    // Deleted before the world.
    std::vector<NodeBulletBody*> nodes;

    void SetUp() override {
        GLContextTest::SetUp();
        world = new BulletWorld(glm::vec3(0.0f, -9.8f, 0.0f));
    }

    void TearDown() override {
        for (NodeBulletBody* node : nodes) {
            delete node;
        }
        delete world;
        Transform::releaseIndicator();
        GLContextTest::TearDown();
    }

    // Builds the cube in `in`, or in the fixture's world when `in` is null, and records it in
    // nodes so that TearDown deletes it.
    NodeBulletBody* cube(float mass, const btVector3& start = btVector3(0.0f, 0.0f, 0.0f),
                         BulletWorld* in = nullptr) {
        nodes.push_back(makeCubeBody(in != nullptr ? in : world, mass, start));
        return nodes.back();
    }
};

} // namespace

TEST_F(PhysicsTest, WorldStepsItsBodiesWithTheFrameTime) {
    // These are the settings the integration numbers below rely on: at most one substep per
    // update, each 1/60 s long, which is 0.016666668f as a float.
    EXPECT_EQ(world->maxSubSteps, 1);
    EXPECT_FLOAT_EQ(world->fixedTimeStep, 0.016666668f);
    expectVec3(toGlm(world->world->getGravity()), glm::vec3(0.0f, -9.8f, 0.0f));

    NodeBulletBody* falling = cube(1.0f);
    NodeBulletBody* resting = cube(0.0f, btVector3(5.0f, 0.0f, 0.0f));

    // A zero frame time must leave the new body where it was made and at rest.
    Step still = stepOf(0.0);
    world->update(&still);
    expectVec3(falling->getBodyCenter(), glm::vec3(0.0f));
    expectVec3(toGlm(falling->body->getLinearVelocity()), glm::vec3(0.0f));

    // Sixty fixed steps of symplectic Euler: v = 60 g dt, y = g dt^2 (60 * 61 / 2).
    Step frame = stepOf(1.0 / 60.0);
    for (int i = 0; i < 60; ++i) {
        world->update(&frame);
    }
    // Sixty frames give v = 60 * 9.8 / 60 = 9.8 downward.
    EXPECT_NEAR(falling->body->getLinearVelocity().y(), -9.8f, 1e-3f);
    // 1830 is 60 * 61 / 2, so y = -9.8 / 3600 * 1830, about -4.982.
    EXPECT_NEAR(falling->getBodyCenter().y, -9.8f / 3600.0f * 1830.0f, 1e-3f);
    EXPECT_NEAR(falling->getBodyCenter().y, -4.9f, 0.1f); // the free fall of one second
    // A mass of zero makes a static body, which gravity leaves at (5, 0, 0).
    expectVec3(resting->getBodyCenter(), glm::vec3(5.0f, 0.0f, 0.0f));

    // After the node's own update, its childTransform sits at the body centre.
    falling->update(&frame);
    expectVec3(falling->childTransform->translationVector, falling->getBodyCenter());
}

TEST_F(PhysicsTest, NodeFollowsItsBodyWhenItMovesOrIsAskedTo) {
    std::vector<std::string> journal;
    NodeBulletBody* node = cube(1.0f, btVector3(4.0f, 5.0f, 6.0f));
    // The probe writes to journal if it is reached, so the end of the case can show that the
    // node's children were never updated.
    node->childTransform->addChild(new ProbeNode(&journal), false);
    Step step = stepOf(1.0 / 60.0);

    // A new body follows at its first update, before anything moved it.
    EXPECT_TRUE(node->needsUpdate);
    node->update(&step);
    EXPECT_FALSE(node->needsUpdate);
    expectVec3(node->childTransform->translationVector, glm::vec3(4.0f, 5.0f, 6.0f));

    // A sleeping body is left alone ...
    node->body->setActivationState(ISLAND_SLEEPING);
    node->body->getWorldTransform().setOrigin(btVector3(7.0f, 7.0f, 7.0f));
    node->update(&step);
    expectVec3(node->childTransform->translationVector, glm::vec3(4.0f, 5.0f, 6.0f));

    // ... until the node moves or turns it, with no world step in between.
    node->moveBody(1.0f, 2.0f, 3.0f, false);
    node->rotateBodyByAngle(90.0f, 0.0f, 0.0f, 1.0f, true);
    node->update(&step);
    expectVec3(node->childTransform->translationVector, glm::vec3(1.0f, 2.0f, 3.0f));
    const glm::quat& q = node->childTransform->orientation;
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-5f);
    // bodyPosition follows the absolute move as well.
    expectVec3(toGlm(node->bodyPosition), glm::vec3(1.0f, 2.0f, 3.0f));

    // With true, the move is relative: (1, 2, 3) + (1, 1, 1) = (2, 3, 4).
    node->moveBody(1.0f, 1.0f, 1.0f, true);
    node->update(&step);
    expectVec3(node->childTransform->translationVector, glm::vec3(2.0f, 3.0f, 4.0f));

    // The body drives the node; the node's own tree is not updated.
    EXPECT_TRUE(journal.empty());
    // Popped first so that TearDown does not delete the node a second time.
    nodes.pop_back();
    delete node; // before the journal its probe writes to
}

TEST_F(PhysicsTest, RealignLimitsTheSpeedOnEachLimitedAxis) {
    struct Case {
        glm::vec3 limit;
        glm::vec3 velocity;
        glm::vec3 expected;
    };
    // A negative limit leaves its axis unlimited. A non-negative limit caps the speed on that axis
    // and keeps the sign, so x = -5 under a limit of 2 becomes -2. A speed equal to its limit, as
    // in the fourth case, is kept.
    const Case cases[] = {
        {{2, -1, -1}, {-5, 7, 0}, {-2, 7, 0}},
        {{-1, 3, -1}, {1, -4, 2}, {1, -3, 2}},
        {{-1, -1, 0.5f}, {0, 0, -0.75f}, {0, 0, -0.5f}},
        {{1, 1, 1}, {-1, 0.5f, 1}, {-1, 0.5f, 1}},
        {{-1, -1, -1}, {9, -9, 9}, {9, -9, 9}},
    };
    // One dynamic node serves every case, and each case sets its own limit and velocity before
    // calling realign.
    NodeBulletBody* node = cube(1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit.x << ", " << c.limit.y << ", " << c.limit.z);
        node->maxVelocity = c.limit;
        node->body->setLinearVelocity(btVector3(c.velocity.x, c.velocity.y, c.velocity.z));
        node->realign();
        expectVec3(toGlm(node->body->getLinearVelocity()), c.expected);
    }
}

TEST_F(PhysicsTest, RotationsTurnTheBodyAndLeaveItsOrigin) {
    // sin 45° and cos 45°, the nonzero components of a quarter turn.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        void (*turn)(NodeBulletBody*);
        btQuaternion expected;
    };
    // Expected values are (x, y, z, w). A false last argument replaces the current rotation and
    // true composes with it. The quaternion (0, 0, 2, 2) is expected normalised to (0, 0, h, h).
    const Case cases[] = {
        {"a quarter about z", [](NodeBulletBody* n) { n->rotateBodyByAngle(90, 0, 0, 1, false); },
         btQuaternion(0, 0, h, h)},
        {"two quarters about z", [](NodeBulletBody* n) {
             n->rotateBodyByAngle(90, 0, 0, 1, false);
             n->rotateBodyByAngle(90, 0, 0, 1, true);
         },
         btQuaternion(0, 0, 1, 0)},
        // The new turn comes after the current one: q(z) * q(x), not q(x) * q(z).
        {"about x, then about z", [](NodeBulletBody* n) {
             n->rotateBodyByAngle(90, 1, 0, 0, false);
             n->rotateBodyByAngle(90, 0, 0, 1, true);
         },
         btQuaternion(0.5f, 0.5f, 0.5f, 0.5f)},
        {"a quaternion of any length", [](NodeBulletBody* n) { n->rotateBodyByQuaternion(0, 0, 2, 2, false); },
         btQuaternion(0, 0, h, h)},
        {"an absolute turn replaces the current one", [](NodeBulletBody* n) {
             n->rotateBodyByAngle(90, 1, 0, 0, false);
             n->rotateBodyByAngle(90, 0, 0, 1, false);
         },
         btQuaternion(0, 0, h, h)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh static node for each case, so every turn starts from the identity; it sits off
        // the origin to show that turning keeps the origin.
        NodeBulletBody* node = cube(0.0f, btVector3(1.0f, 2.0f, 3.0f));
        // Cleared so that the check after the turn proves the turn itself raised it.
        node->needsUpdate = false;
        c.turn(node);
        EXPECT_TRUE(node->needsUpdate);
        expectRotation(node->body->getWorldTransform().getRotation(), c.expected);
        expectVec3(node->getBodyCenter(), glm::vec3(1.0f, 2.0f, 3.0f));
    }
}

TEST_F(PhysicsTest, RigidBodiesTakeMassGroupAndMask) {
    struct Case {
        float mass;
        short group;
        short mask;
    };
    // Mass 0 gives a static body with zero inertia; mass 2 gives a dynamic one with inverse mass
    // 0.5. Each group and mask must reach both the node's fields and Bullet's broadphase filter.
    for (const Case& c : {Case{0.0f, 1, -1}, Case{2.0f, 4, 3}}) {
        SCOPED_TRACE(testing::Message() << "mass " << c.mass);
        auto* node = new NodeBulletBody(world);
        nodes.push_back(node);
        QuadMesh* mesh = MeshFactory::getCubeMesh(0.5f);
        node->setConvexHullFromMesh(mesh);
        delete mesh;
        node->createRigidBody(c.mass, c.group, c.mask);

        btRigidBody* body = node->body;
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getCollisionShape(), node->shape);
        EXPECT_EQ(body->getUserPointer(), static_cast<void*>(node));
        EXPECT_EQ(node->collisionGroup, c.group);
        EXPECT_EQ(node->collisionMask, c.mask);
        EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterGroup, c.group);
        EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterMask, c.mask);
        const btVector3 inertia = body->getLocalInertia();
        if (c.mass == 0.0f) {
            EXPECT_TRUE(body->isStaticObject());
            expectVec3(toGlm(inertia), glm::vec3(0.0f));
        } else {
            EXPECT_FLOAT_EQ(body->getInvMass(), 1.0f / c.mass);
            EXPECT_GT(inertia.x(), 0.0f);
            // A cube's inertia is the same about all three axes.
            EXPECT_FLOAT_EQ(inertia.x(), inertia.y());
            EXPECT_FLOAT_EQ(inertia.y(), inertia.z());
        }
    }
    // Both bodies were added to the fixture's world.
    EXPECT_EQ(world->world->getNumCollisionObjects(), 2);
}

TEST_F(PhysicsTest, ForcesAndImpulsesWakeAndPushTheBody) {
    // With zero gravity, only the push changes the velocity. Each node made in this local world is
    // deleted within its own pass, before the world goes out of scope.
    BulletWorld calm(glm::vec3(0.0f));
    struct Case {
        const char* name;
        void (*push)(NodeBulletBody*);
        bool stepped; // forces act through a step, impulses at once
        glm::vec3 velocity;
        bool turns;
    };
    // For mass 2, an impulse of 4 gives 4 / 2 = 2, and a force of 120 over one 1/60 s step gives
    // 120 / 2 / 60 = 1. Applied one unit along x, (1, 0, 0) × (0, 4 or 120, 0) points along +z, so
    // only z spins.
    const Case cases[] = {
        {"linear impulse", [](NodeBulletBody* n) { n->applyLinearImpulse(0, 4, 0); }, false, {0, 2, 0}, false},
        {"impulse off the centre", [](NodeBulletBody* n) { n->applyImpulse({0, 4, 0}, {1, 0, 0}); }, false,
         {0, 2, 0}, true},
        {"linear force", [](NodeBulletBody* n) { n->applyLinearForce(0, 120, 0); }, true, {0, 1, 0}, false},
        {"force off the centre", [](NodeBulletBody* n) { n->applyForce({0, 120, 0}, {1, 0, 0}); }, true,
         {0, 1, 0}, true},
    };
    Step frame = stepOf(1.0 / 60.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeBulletBody* node = cube(2.0f, btVector3(0.0f, 0.0f, 0.0f), &calm);
        // Put to sleep so that the next check shows the push itself wakes the body.
        node->body->setActivationState(ISLAND_SLEEPING);
        c.push(node);
        EXPECT_EQ(node->body->getActivationState(), ACTIVE_TAG);
        if (c.stepped) {
            calm.update(&frame);
        }
        expectVec3(toGlm(node->body->getLinearVelocity()), c.velocity);
        const btVector3 spin = node->body->getAngularVelocity();
        EXPECT_FLOAT_EQ(spin.x(), 0.0f);
        EXPECT_FLOAT_EQ(spin.y(), 0.0f);
        EXPECT_EQ(spin.z() > 0.0f, c.turns) << "spin " << spin.z();
        // Deleted and popped in every pass, so each case starts with a fresh body and TearDown
        // finds none of these.
        delete node;
        nodes.pop_back();
    }
}

TEST_F(PhysicsTest, RayTestsHitTheConvexHullAndMissBesideIt) {
    NodeBulletBody* node = cube(0.0f);
    struct Case {
        float x;
        bool hit;
    };
    // The static cube spans -0.5 to 0.5 on each axis. Rays along -z at y = 0.1 hit inside that
    // span and miss at x = 0.7 and x = 2.
    const Case cases[] = {{0.0f, true}, {0.45f, true}, {-0.45f, true}, {0.7f, false}, {2.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ray at x " << c.x);
        const btVector3 from(c.x, 0.1f, 10.0f), to(c.x, 0.1f, -10.0f);

        btCollisionWorld::ClosestRayResultCallback closest(from, to);
        world->world->rayTest(from, to, closest);
        ASSERT_EQ(closest.hasHit(), c.hit);
        if (c.hit) {
            // The hit object's user pointer leads back to the node.
            EXPECT_EQ(closest.m_collisionObject->getUserPointer(), static_cast<void*>(node));
            // The cube's face, within Bullet's collision margin.
            EXPECT_NEAR(closest.m_hitPointWorld.z(), 0.5f, 0.05f);
        }

        // The single-object test that picks a body without a world step.
        btTransform fromTransform, toTransform;
        fromTransform.setIdentity();
        toTransform.setIdentity();
        fromTransform.setOrigin(from);
        toTransform.setOrigin(to);
        // rayTestSingle tests only this object, at its current world transform, without going
        // through the world's broadphase.
        btCollisionWorld::AllHitsRayResultCallback all(from, to);
        btCollisionWorld::rayTestSingle(fromTransform, toTransform, node->body, node->shape,
                                        node->body->getWorldTransform(), all);
        EXPECT_EQ(all.hasHit(), c.hit);
    }

    // A moved body is found where it went, before any step.
    node->moveBody(3.0f, 0.0f, 0.0f, false);
    for (const Case& c : {Case{3.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(testing::Message() << "moved body, ray at x " << c.x);
        btTransform fromTransform, toTransform;
        fromTransform.setIdentity();
        toTransform.setIdentity();
        fromTransform.setOrigin(btVector3(c.x, 0.0f, 10.0f));
        toTransform.setOrigin(btVector3(c.x, 0.0f, -10.0f));
        btCollisionWorld::AllHitsRayResultCallback all(fromTransform.getOrigin(), toTransform.getOrigin());
        btCollisionWorld::rayTestSingle(fromTransform, toTransform, node->body, node->shape,
                                        node->body->getWorldTransform(), all);
        EXPECT_EQ(all.hasHit(), c.hit);
    }
}

// The layer that owns a world deletes it before the elements whose bodies
// live in it; other owners go the other way. Either order frees everything
// once, which the sanitizer build checks.
TEST_F(PhysicsTest, WorldAndNodesCanBeDeletedInEitherOrder) {
    // Each order builds the same set: a node inside an Entity tree, a loose node with a body, a
    // node with no body, a node whose body was discarded, and a Bullet body that no node owns.
    for (const bool worldFirst : {true, false}) {
        SCOPED_TRACE(worldFirst ? "world first" : "nodes first");
        auto* own = new BulletWorld(glm::vec3(0.0f, -9.8f, 0.0f));
        Entity tree;
        NodeBulletBody* inTree = makeCubeBody(own, 1.0f);
        tree.childTransform->addChild(inTree);
        NodeBulletBody* loose = makeCubeBody(own, 0.0f, btVector3(3.0f, 0.0f, 0.0f));
        auto* bodiless = new NodeBulletBody(own);
        NodeBulletBody* discarded = makeCubeBody(own, 0.0f, btVector3(-3.0f, 0.0f, 0.0f));
        discarded->deleteRigidBody();
        EXPECT_EQ(discarded->body, nullptr);

        // A body nobody else owns, added straight to the Bullet world.
        btBoxShape foreignShape(btVector3(1.0f, 1.0f, 1.0f));
        btTransform at;
        at.setIdentity();
        auto* foreign = new btRigidBody(0.0f, new btDefaultMotionState(at), &foreignShape);
        own->world->addRigidBody(foreign);
        // Three collision objects: the tree's cube, the loose cube and the foreign body. The
        // bodiless and discarded nodes add none.
        EXPECT_EQ(own->world->getNumCollisionObjects(), 3);

        Step step = stepOf(1.0 / 60.0);
        // One step is taken with every kind present, before anything is deleted.
        own->update(&step);
        if (worldFirst) {
            delete own;
            for (NodeBulletBody* node : {inTree, loose, bodiless, discarded}) {
                // Deleting the world clears the world pointer of every node, whether it has a body
                // or not.
                EXPECT_EQ(node->world, nullptr);
            }
            // The loose node still holds its body after the world is gone, and it is deleted after
            // the world.
            EXPECT_NE(loose->body, nullptr);
            delete loose;
            delete bodiless;
            delete discarded;
            // inTree goes with the tree, after the world.
        } else {
            delete loose;
            delete bodiless;
            delete discarded;
            // Deleting the three loose nodes leaves the tree's cube and the foreign body.
            EXPECT_EQ(own->world->getNumCollisionObjects(), 2);
            // addChild wrapped the node in a Transform. Removing and deleting that wrapper takes
            // the node's body out of the world, leaving only the foreign body.
            Transform* wrapper = inTree->firstParent();
            tree.childTransform->removeChild(wrapper);
            delete wrapper;
            EXPECT_EQ(own->world->getNumCollisionObjects(), 1);
            delete own;
        }
    }
}

namespace {

// A body of the bare interface, noting what its defaults pass on.
class RecordingBody : public NodePhysicsBody {
public:
    // Each override appends its vector and point, so what the defaults forward can be read back.
    std::vector<std::pair<glm::vec3, glm::vec3>> forces;
    std::vector<std::pair<glm::vec3, glm::vec3>> impulses;

    void applyForce(glm::vec3 force, glm::vec3 point) override { forces.emplace_back(force, point); }
    void applyImpulse(glm::vec3 impulse, glm::vec3 point) override { impulses.emplace_back(impulse, point); }
    // A fixed centre, so the point at which the linear pushes are applied can be recognised.
    glm::vec3 getBodyCenter() override { return glm::vec3(7.0f, 8.0f, 9.0f); }
};

} // namespace

TEST(NodePhysicsBodyTest, DefaultsPassLinearPushesOnAtTheCentre) {
    std::vector<std::string> journal; // outlives the body's probe
    RecordingBody body;
    body.childTransform->addChild(new ProbeNode(&journal), false);

    // Cleared so that the check after moveBody proves the move raised it.
    body.needsUpdate = false;
    body.moveBody(1.0f, 2.0f, 3.0f, false);
    EXPECT_TRUE(body.needsUpdate);

    // The defaults are expected to forward once each to applyForce and applyImpulse, at the centre
    // (7, 8, 9).
    body.applyLinearForce(1.0f, 2.0f, 3.0f);
    body.applyLinearImpulse(4.0f, 5.0f, 6.0f);
    ASSERT_EQ(body.forces.size(), 1u);
    ASSERT_EQ(body.impulses.size(), 1u);
    expectVec3(body.forces[0].first, glm::vec3(1.0f, 2.0f, 3.0f));
    expectVec3(body.forces[0].second, glm::vec3(7.0f, 8.0f, 9.0f));
    expectVec3(body.impulses[0].first, glm::vec3(4.0f, 5.0f, 6.0f));
    expectVec3(body.impulses[0].second, glm::vec3(7.0f, 8.0f, 9.0f));

    // An update with a null step must not reach the probe child, so journal stays empty.
    body.update(nullptr);
    EXPECT_TRUE(journal.empty());
}
