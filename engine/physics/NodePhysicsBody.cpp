/*
 * Gives physics-body nodes their default behaviour: linear forces and impulses are passed to the
 * point versions at the body's centre.
 */
#include "physics/NodePhysicsBody.h"

void NodePhysicsBody::moveBody(float, float, float, bool) {
    needsUpdate = true;
}

void NodePhysicsBody::realign() {}

void NodePhysicsBody::applyLinearForce(float x, float y, float z) {
    applyForce(glm::vec3(x, y, z), getBodyCenter());
}

void NodePhysicsBody::applyLinearImpulse(float x, float y, float z) {
    applyImpulse(glm::vec3(x, y, z), getBodyCenter());
}

void NodePhysicsBody::update(Step*) {}
