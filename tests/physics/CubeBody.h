#pragma once

#include "physics/NodeBulletBody.h"

class BulletWorld;

// A node in world whose body is a convex hull of the standard cube mesh of
// half size 0.5, with its origin at start; group 1, every mask bit.
NodeBulletBody* makeCubeBody(BulletWorld* world, float mass, const btVector3& start = btVector3(0.0f, 0.0f, 0.0f));
