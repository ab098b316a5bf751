/*
 * Tolerance-based vector and matrix checks, a transform's world position and pointer text for
 * tests.
 */
#include "Expectations.h"

#include "core/Transform.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {
constexpr float tolerance = 1e-5f;
}

void expectVec3(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectMat4(const glm::mat4& actual, const glm::mat4& expected) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // glm indexes column first, so actual[c][r] is column c, row r.
            EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "column " << c << " row " << r;
        }
    }
}

glm::vec3 worldOrigin(Transform& t) {
    // Multiplying the homogeneous origin (w = 1) picks out the world matrix's translation column.
    return glm::vec3(t.getWorldMatrix() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

std::string addressOf(const void* p) {
    char text[32];
    // snprintf writes the %p form into a 32-byte buffer, truncating if ever longer.
    std::snprintf(text, sizeof(text), "%p", p);
    return text;
}
