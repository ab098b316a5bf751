#pragma once

#include "physics/NodePhysicsBody.h"

#include <LinearMath/btVector3.h>
#include <glm/vec3.hpp>

class BulletWorld;
class MeshInterface;
class btCollisionShape;
class btRigidBody;

// A node driven by one Bullet rigid body whose shape is a convex hull built
// from a mesh. The node owns the body, its motion state and the shape; the
// body's user pointer is this node, so ray hits lead back to it.
//
// Lifecycle: setConvexHullFromMesh, then createRigidBody; moving, rotating,
// realigning, forces and impulses need the body. Called too early, each of
// them (and createRigidBody without a shape or a world) warns and does
// nothing; getBodyCenter then answers bodyPosition.
class NodeBulletBody : public virtual NodePhysicsBody, public virtual Entity {
public:
    // The origin copied by the last realign; the start origin for createRigidBody.
    btVector3 bodyPosition{0.0f, 0.0f, 0.0f};
    // Null once the world has been deleted.
    BulletWorld* world;
    btRigidBody* body = nullptr;
    btCollisionShape* shape = nullptr;
    // Per-axis limit of the linear speed; -1 means none.
    glm::vec3 maxVelocity{-1.0f, -1.0f, -1.0f};
    short collisionGroup = 0;
    short collisionMask = 0;

    explicit NodeBulletBody(BulletWorld* world);
    // Removes the body from the world (while both exist) and deletes the
    // body, its motion state and the shape.
    ~NodeBulletBody() override;

    // A new hull of every vertex position of the mesh. The previous shape is
    // neither deleted nor taken off the body: that is the caller's business.
    void setConvexHullFromMesh(MeshInterface* mesh);
    // Takes the body out of the world and deletes it with its motion state;
    // the shape stays.
    void deleteRigidBody();

    virtual void createRigidBody(float mass, short group, short mask);
    // With relative, q is applied after the current rotation. q need not be unit length.
    virtual void rotateBodyByQuaternion(float x, float y, float z, float w, bool relative);
    // The axis is used as given, not normalised.
    virtual void rotateBodyByAngle(float angleDegrees, float x, float y, float z, bool relative);

    void moveBody(float x, float y, float z, bool relative) override;
    void realign() override;
    void applyForce(glm::vec3 force, glm::vec3 point) override;
    void applyLinearForce(float x, float y, float z) override;
    void applyImpulse(glm::vec3 impulse, glm::vec3 point) override;
    void applyLinearImpulse(float x, float y, float z) override;
    glm::vec3 getBodyCenter() override;

    // Realigns a moving body, or one asked to follow; sleeping ones are skipped.
    void update(Step* step) override;
};
