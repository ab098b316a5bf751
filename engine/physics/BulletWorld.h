#pragma once

#include "core/NodeUpdatable.h"

#include <glm/vec3.hpp>
#include <vector>

class btCollisionDispatcher;
class btDbvtBroadphase;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;
class NodeBulletBody;

// One Bullet dynamics world, stepped with the frame time. Other code reaches
// the Bullet world through `world` to add bodies, cast rays and attach a drawer.
class BulletWorld : public virtual NodeUpdatable {
public:
    btDefaultCollisionConfiguration* collisionConfiguration;
    btCollisionDispatcher* dispatcher;
    btDbvtBroadphase* broadphase;
    btSequentialImpulseConstraintSolver* solver;
    btDiscreteDynamicsWorld* world;
    int maxSubSteps;
    float fixedTimeStep;

    explicit BulletWorld(const glm::vec3& gravity);
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;
    // Bodies of live nodes are taken out and their nodes told that the world is
    // gone; the nodes keep and delete their own Bullet objects. Whatever else
    // is still in the world is deleted here.
    ~BulletWorld() override;

    void update(Step* step) override;

    // The nodes living in this world, so that the world and the nodes can be
    // deleted in either order. A NodeBulletBody registers itself.
    void addNode(NodeBulletBody* node);
    void removeNode(NodeBulletBody* node);
    // The nodes registered now, in order of registration.
    const std::vector<NodeBulletBody*>& getNodes() const { return nodes; }

private:
    std::vector<NodeBulletBody*> nodes;
};
