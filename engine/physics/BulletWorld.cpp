/*
 * Builds a Bullet discrete dynamics world from its collision configuration, dispatcher, broadphase
 * and solver, and steps it once per update. It also lists the NodeBulletBody nodes living in it,
 * so teardown can tell their bodies apart from objects it deletes itself. Destruction runs in a
 * fixed order: constraints first, then the registered nodes' bodies are taken out and the nodes
 * cut loose, then every remaining collision object is deleted, then the Bullet parts.
 */
#include "physics/BulletWorld.h"

#include "core/Step.h"
#include "physics/NodeBulletBody.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>

// Members are initialised in their declared order, which matches this list; the dispatcher and
// world use parts made just before them, so reordering the declarations would hand them
// uninitialised pointers.
BulletWorld::BulletWorld(const glm::vec3& gravity)
    : collisionConfiguration(new btDefaultCollisionConfiguration(btDefaultCollisionConstructionInfo())),
      dispatcher(new btCollisionDispatcher(collisionConfiguration)),
      broadphase(new btDbvtBroadphase()),
      solver(new btSequentialImpulseConstraintSolver()),
      world(new btDiscreteDynamicsWorld(dispatcher, broadphase, solver, collisionConfiguration)),
      maxSubSteps(1),
      fixedTimeStep(1.0f / 60.0f) {
    world->setGravity(btVector3(gravity.x, gravity.y, gravity.z));
}

BulletWorld::~BulletWorld() {
    // Constraints go before bodies because each refers to the bodies it links; walking down from
    // the last index keeps the lower indices valid as each one is removed.
    for (int i = world->getNumConstraints() - 1; i >= 0; --i) {
        btTypedConstraint* constraint = world->getConstraint(i);
        world->removeConstraint(constraint);
        delete constraint;
    }
    // A node's body belongs to the node: it leaves the world but lives on until
    // the node goes.
    while (!nodes.empty()) {
        NodeBulletBody* node = nodes.back();
        nodes.pop_back();
        if (node->body != nullptr) {
            world->removeRigidBody(node->body);
        }
        // Nulling the node's world makes its destructor and deleteRigidBody skip this world once
        // it is deleted.
        node->world = nullptr;
    }
    // Only objects no live node owns remain here, and each is freed together with a rigid body's
    // motion state.
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = world->getNumCollisionObjects() - 1; i >= 0; --i) {
        btCollisionObject* object = objects[i];
        if (btRigidBody* body = btRigidBody::upcast(object)) {
            delete body->getMotionState();
        }
        world->removeCollisionObject(object);
        delete object;
    }
    // The world goes before the solver, broadphase, dispatcher and configuration it was built on.
    delete world;
    delete solver;
    delete broadphase;
    delete dispatcher;
    delete collisionConfiguration;
}

void BulletWorld::update(Step* step) {
    // With maxSubSteps 1, Bullet runs at most one fixed step of fixedTimeStep per call, so a 1/30
    // s frame advances the simulation by only 1/60 s.
    world->stepSimulation(static_cast<btScalar>(step->deltaTime), maxSubSteps, fixedTimeStep);
}

void BulletWorld::addNode(NodeBulletBody* node) {
    nodes.push_back(node);
}

void BulletWorld::removeNode(NodeBulletBody* node) {
    // Erase-remove drops every copy of the pointer; an unregistered node leaves the list
    // unchanged.
    nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
}
