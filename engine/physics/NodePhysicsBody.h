#pragma once

#include "core/Entity.h"

#include <glm/vec3.hpp>

// An entity whose place and orientation come from a physics body: the body
// drives the node, never the reverse.
class NodePhysicsBody : public virtual Entity {
public:
    // Set whenever the node must follow its body at the next update, even a body at rest.
    bool needsUpdate = true;

    virtual void moveBody(float x, float y, float z, bool relative);
    // Copies the body's place and orientation into the node.
    virtual void realign();
    // point is relative to the body's centre.
    virtual void applyForce(glm::vec3 force, glm::vec3 point) = 0;
    virtual void applyLinearForce(float x, float y, float z);
    virtual void applyImpulse(glm::vec3 impulse, glm::vec3 point) = 0;
    virtual void applyLinearImpulse(float x, float y, float z);
    virtual glm::vec3 getBodyCenter() = 0;

    // Unlike a plain entity, a body does not pass updates on to its child transform.
    void update(Step* step) override;
};
