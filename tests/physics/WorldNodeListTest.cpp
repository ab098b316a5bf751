#include "core/Entity.h"
#include "core/Transform.h"
#include "physics/BulletWorld.h"
#include "physics/NodeBulletBody.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

NodeBulletBody* boxNode(BulletWorld* world) {
    auto* node = new NodeBulletBody(world);
    node->shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    node->createRigidBody(0.0f, 1, -1);
    return node;
}

using Nodes = std::vector<NodeBulletBody*>;

} // namespace

// The world lists the nodes living in it, so that it can tell them when it
// goes first. A node leaves the list when it is deleted, however it was left:
// with its body, after discarding it, never having made one, or with the tree
// that held it; a world deleted later then touches none of them.
TEST(WorldNodeListTest, ANodeThatLeftTheWorldIsNoLongerListed) {
    auto* world = new BulletWorld(glm::vec3(0.0f, -9.8f, 0.0f));
    NodeBulletBody* withBody = boxNode(world);
    auto* bodiless = new NodeBulletBody(world);
    NodeBulletBody* discarded = boxNode(world);
    discarded->deleteRigidBody();
    auto* tree = new Entity();
    NodeBulletBody* inTree = boxNode(world);
    tree->childTransform->addChild(inTree);
    auto* elsewhere = new NodeBulletBody(nullptr); // in no world
    EXPECT_EQ(world->getNodes(), (Nodes{withBody, bodiless, discarded, inTree}));

    delete bodiless;
    EXPECT_EQ(world->getNodes(), (Nodes{withBody, discarded, inTree}));
    delete discarded;
    delete elsewhere;
    EXPECT_EQ(world->getNodes(), (Nodes{withBody, inTree}));
    delete tree;
    EXPECT_EQ(world->getNodes(), (Nodes{withBody}));
    delete withBody;
    EXPECT_TRUE(world->getNodes().empty());
    EXPECT_EQ(world->world->getNumCollisionObjects(), 0);
    delete world;
}
