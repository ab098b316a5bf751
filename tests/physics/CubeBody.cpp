/*
 * Builds a cube node for the physics tests: a convex hull taken from a cube mesh, placed at start,
 * then a rigid body in group 1 with mask -1.
 */
#include "CubeBody.h"

#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"

NodeBulletBody* makeCubeBody(BulletWorld* world, float mass, const btVector3& start) {
    auto* node = new NodeBulletBody(world);
    QuadMesh* cube = MeshFactory::getCubeMesh(0.5f);
    node->setConvexHullFromMesh(cube);
    delete cube;
    node->bodyPosition = start;
    node->createRigidBody(mass, 1, -1);
    return node;
}
