#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string>

class Transform;

// Component-wise comparisons within 1e-5, reporting the failing element.
void expectVec3(const glm::vec3& actual, const glm::vec3& expected);
void expectMat4(const glm::mat4& actual, const glm::mat4& expected);

// Where a transform's origin lands in the world.
glm::vec3 worldOrigin(Transform& t);

// A pointer spelled the way hierarchy printouts spell it.
std::string addressOf(const void* p);
