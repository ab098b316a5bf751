/*
 * Ties a scene node to one Bullet rigid body: the node registers with its BulletWorld, builds a
 * convex hull from a mesh, then makes a body with that shape placed at bodyPosition. Moves and
 * rotations write the body's world transform and set needsUpdate; forces and impulses wake the
 * body and go to Bullet. Each update, realign copies the body's origin and rotation into the child
 * transform and clamps the linear velocity. The node owns body, motion state and shape; its
 * destructor and deleteRigidBody skip the world once the world's destructor has nulled the
 * pointer.
 */
#include "physics/NodeBulletBody.h"

#include "core/Log.h"
#include "core/Transform.h"
#include "physics/BulletWorld.h"
#include "rendering/MeshInterface.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace {

btVector3 toBullet(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}

// Moving, turning and pushing need the body: without one each call is
// reported and does nothing.
bool bodyMissing(const btRigidBody* body, const char* operation) {
    if (body != nullptr) {
        return false;
    }
    Log::warn(std::string("NodeBulletBody::") + operation + ": the node has no rigid body yet; nothing done");
    return true;
}

} // namespace

NodeBulletBody::NodeBulletBody(BulletWorld* world) : world(world) {
    // A null world is accepted, but such a node can never get a body, since createRigidBody
    // refuses without a world.
    if (world != nullptr) {
        world->addNode(this);
    }
}

NodeBulletBody::~NodeBulletBody() {
    // The body leaves the world before the node unregisters, and the shape is deleted only after
    // no body uses it.
    deleteRigidBody();
    if (world != nullptr) {
        world->removeNode(this);
        world = nullptr;
    }
    delete shape;
    shape = nullptr;
}

void NodeBulletBody::setConvexHullFromMesh(MeshInterface* mesh) {
    auto* hull = new btConvexHullShape();
    for (const Vertex& vertex : mesh->vertices) {
        // false skips the bounds recalculation per point; it is done once below.
        hull->addPoint(btVector3(vertex.x, vertex.y, vertex.z), false);
    }
    // Once for all points: the bounds come out the same as after every point.
    hull->recalcLocalAabb();
    shape = hull;
}

void NodeBulletBody::deleteRigidBody() {
    // Makes repeated calls, and calls before any body exists, harmless.
    if (body == nullptr) {
        return;
    }
    if (world != nullptr) {
        world->world->removeRigidBody(body);
    }
    // The motion state was made by createRigidBody and belongs to this node, so it is freed here
    // with the body.
    delete body->getMotionState();
    delete body;
    body = nullptr;
}

void NodeBulletBody::createRigidBody(float mass, short group, short mask) {
    if (shape == nullptr || world == nullptr) {
        Log::warn(std::string("NodeBulletBody::createRigidBody: the node has no ") +
                  (shape == nullptr ? "collision shape" : "physics world") + "; no body made");
        return;
    }
    // A node is one body: a second call replaces the first, which would
    // otherwise stay in the world with nothing left to free it.
    deleteRigidBody();
    collisionGroup = group;
    collisionMask = mask;

    btTransform start;
    start.setIdentity();
    // Only the origin comes from bodyPosition; the start rotation is the identity.
    start.setOrigin(bodyPosition);
    auto* motionState = new btDefaultMotionState(start);

    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // A mass of zero gives a static body with zero inertia; a concave shape also keeps zero
    // inertia.
    if (mass != 0.0f && !shape->isConcave()) {
        shape->calculateLocalInertia(mass, inertia);
    }
    body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, motionState, shape, inertia));
    world->world->addRigidBody(body, group, mask);
    body->setUserPointer(this);
}

void NodeBulletBody::rotateBodyByQuaternion(float x, float y, float z, float w, bool relative) {
    if (bodyMissing(body, "rotateBodyByQuaternion")) {
        return;
    }
    btQuaternion q(x, y, z, w);
    btTransform& transform = body->getWorldTransform();
    if (relative) {
        q = q * transform.getRotation();
    }
    transform.setRotation(q);
    // Set so the next update realigns the node even when the body is asleep.
    needsUpdate = true;
}

void NodeBulletBody::rotateBodyByAngle(float angleDegrees, float x, float y, float z, bool relative) {
    // 0.017453292 turns degrees into radians, and halving gives the quaternion's half angle: 90
    // degrees about (0, 1, 0) gives half 0.785, s and cos both about 0.707, so the quaternion (0,
    // 0.707, 0, 0.707).
    const float half = angleDegrees * 0.017453292f * 0.5f;
    const float s = std::sin(half);
    rotateBodyByQuaternion(x * s, y * s, z * s, std::cos(half), relative);
}

void NodeBulletBody::moveBody(float x, float y, float z, bool relative) {
    if (bodyMissing(body, "moveBody")) {
        return;
    }
    btTransform& transform = body->getWorldTransform();
    const btVector3 position(x, y, z);
    // Relative adds the offset to the current origin: origin (1, 2, 3) moved by (0, 1, 0) becomes
    // (1, 3, 3).
    transform.setOrigin(relative ? transform.getOrigin() + position : position);
    needsUpdate = true;
}

void NodeBulletBody::realign() {
    if (bodyMissing(body, "realign")) {
        return;
    }
    const btTransform& transform = body->getWorldTransform();
    const btQuaternion rotation = transform.getRotation();
    bodyPosition = transform.getOrigin();
    childTransform->translate(bodyPosition.x(), bodyPosition.y(), bodyPosition.z(), false);

    btVector3 velocity = body->getLinearVelocity();
    for (int axis = 0; axis < 3; ++axis) {
        const float limit = maxVelocity[axis];
        // -1 on an axis leaves that axis unclamped.
        if (limit == -1.0f) {
            continue;
        }
        // x alone compares with the limit's size.
        const float bound = axis == 0 ? std::fabs(limit) : limit;
        if (std::fabs(velocity[axis]) > bound) {
            // The sign of the speed is kept: with limit 5, an x speed of -8 becomes -5 and a speed
            // of 3 is left as it is.
            velocity[axis] = velocity[axis] >= 0.0f ? limit : -limit;
        }
    }
    body->setLinearVelocity(velocity);

    // glm::quat takes w first, while Bullet keeps it last.
    childTransform->setOrientation(glm::quat(rotation.w(), rotation.x(), rotation.y(), rotation.z()));
    // Cleared so a sleeping body is not realigned again until something moves it.
    needsUpdate = false;
}

void NodeBulletBody::applyForce(glm::vec3 force, glm::vec3 point) {
    if (bodyMissing(body, "applyForce")) {
        return;
    }
    // Wakes a sleeping body so that the force acts in the next step.
    body->activate();
    body->applyForce(toBullet(force), toBullet(point));
}

void NodeBulletBody::applyLinearForce(float x, float y, float z) {
    if (bodyMissing(body, "applyLinearForce")) {
        return;
    }
    body->activate();
    body->applyCentralForce(btVector3(x, y, z));
}

void NodeBulletBody::applyImpulse(glm::vec3 impulse, glm::vec3 point) {
    if (bodyMissing(body, "applyImpulse")) {
        return;
    }
    body->activate();
    body->applyImpulse(toBullet(impulse), toBullet(point));
}

void NodeBulletBody::applyLinearImpulse(float x, float y, float z) {
    if (bodyMissing(body, "applyLinearImpulse")) {
        return;
    }
    body->activate();
    body->applyCentralImpulse(btVector3(x, y, z));
}

glm::vec3 NodeBulletBody::getBodyCenter() {
    if (bodyMissing(body, "getBodyCenter")) {
        // Where a body made now would start.
        return glm::vec3(bodyPosition.x(), bodyPosition.y(), bodyPosition.z());
    }
    const btVector3& origin = body->getWorldTransform().getOrigin();
    return glm::vec3(origin.x(), origin.y(), origin.z());
}

void NodeBulletBody::update(Step*) {
    if (body == nullptr) {
        return;
    }
    const int state = body->getActivationState();
    // A sleeping or disabled body does not move, so it is realigned only when needsUpdate asks; an
    // awake body is realigned at every update.
    if ((state != ISLAND_SLEEPING && state != DISABLE_SIMULATION) || needsUpdate) {
        realign();
    }
}
