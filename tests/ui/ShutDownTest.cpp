/*
 * Checks that shutting the engine down frees the background shader and collider mesh that UI
 * elements share through NodeUI statics. Once a layer has been built and destroyed, the statics
 * hold the only reference to each, and destruct clears both and removes the shader from
 * Shader::allShaders, logging no errors.
 */
#include "LogCapture.h"
#include "ScratchDir.h"
#include "XServerTurn.h"

#include "app/Engine.h"
#include "rendering/MeshInterface.h"
#include "rendering/Shader.h"
#include "shaders/ComponentShaderBase.h"
#include "ui/UILayer.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(UIShutDownTest, EngineShutDownReleasesTheElementsSharedShaderAndColliderMesh) {
    XServerTurn turn;
    ScratchDir dir;
    LogCapture log;
    orva::initialize();
    { UILayer layer(0.0f, 100.0f, 0.0f, 100.0f); }
    ComponentShaderBase* shared = NodeUI::bgShader;
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(NodeUI::colliderMesh, nullptr);
    EXPECT_EQ(shared->referenceCount, 1) << "only the static holds it once the elements are gone";
    EXPECT_EQ(NodeUI::colliderMesh->referenceCount, 1);

    orva::destruct();
    EXPECT_EQ(NodeUI::bgShader, nullptr);
    EXPECT_EQ(NodeUI::colliderMesh, nullptr);
    EXPECT_EQ(std::find(Shader::allShaders.begin(), Shader::allShaders.end(), shared), Shader::allShaders.end())
        << "the shader was deleted";
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
}
