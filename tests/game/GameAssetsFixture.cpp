/*
 * Prepares and tears down the fixture that builds the game's scenarios from small fixture files.
 * SetUp starts FreeType, sets the default texture filters and writes the main scenario and two OBJ
 * meshes into the scratch folders. loadBuildings then writes the building list and only afterwards
 * creates the resource manager that reads them. shader() keeps each compiled shader referenced
 * until TearDown, which frees shaders, the manager, the default assets, FreeType and the audio
 * device before the base class drops the GL context.
 */
#include "GameAssetsFixture.h"

#include "MY_ResourceManager.h"

#include "assets/Scenario.h"
#include "audio/NodeOpenAL.h"
#include "core/Configuration.h"
#include "core/Platform.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"

namespace {

// "spare" reuses the triangle's file, and every texture entry loads the same image.
const char* const mainScenario = R"({"assets": [
    {"id": "triangle", "type": "mesh", "src": "triangle.obj"},
    {"id": "wall", "type": "mesh", "src": "wall.obj"},
    {"id": "spare", "type": "mesh", "src": "triangle.obj"},
    {"id": "stone", "type": "texture", "src": "../engine basics/img_zarnel.jpg"},
    {"id": "wallExterior", "type": "texture", "src": "../engine basics/img_zarnel.jpg"},
    {"id": "wallInterior", "type": "texture", "src": "../engine basics/img_zarnel.jpg"},
    {"id": "empty", "type": "texture", "src": "../engine basics/img_zarnel.jpg"},
    {"id": "moss", "type": "texture", "src": "../engine basics/img_zarnel.jpg"}
]})";

// One triangle with its own texture coordinate at each corner.
const char* const triangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";

// Two faces that share no vertex: positions 1-4 and 5-8 each with their own
// texture coordinates, so every corner is a vertex of its own.
const char* const wallObj = "v -0.5 0 -0.5\nv 0.5 0 -0.5\nv 0.5 1 -0.5\nv -0.5 1 -0.5\n"
                            "v 0.5 0 0.5\nv -0.5 0 0.5\nv -0.5 1 0.5\nv 0.5 1 0.5\n"
                            "vt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\nvt 0.5 1\nvt 0.5 0\n"
                            "f 1/1 2/2 3/3 4/4\n"
                            "f 5/5 6/2 7/3 8/6\n";

} // namespace

void GameAssetsTest::SetUp() {
    GLContextTest::SetUp();
    // FreeType reports success as 0, so any other result stops the test here.
    ASSERT_EQ(FT_Init_FreeType(&orva::freeTypeLibrary), 0);
    // Unread, the configured filters are 0, which GL refuses.
    orva::config.scaleModeMagDefault = GL_NEAREST;
    orva::config.scaleModeMinDefault = GL_NEAREST;
    folders.write("assets/scenario.json", mainScenario);
    folders.write("assets/meshes/triangle.obj", triangleObj);
    folders.write("assets/meshes/wall.obj", wallObj);
}

// Everything with GL or AL names goes while the context and the device exist.
void GameAssetsTest::TearDown() {
    glUseProgram(0);
    for (ComponentShaderBase* each : shaders) {
        // Drops the one reference that shader() took, letting the shader delete itself.
        each->decrementAndDelete();
    }
    resources.reset();
    Scenario::destructDefaultAssets();
    FT_Done_FreeType(orva::freeTypeLibrary);
    // Cleared so that the next test never sees a handle that has already been freed.
    orva::freeTypeLibrary = nullptr;
    orva::closeDevice();
    GLContextTest::TearDown();
}

void GameAssetsTest::loadBuildings(const std::string& entries) {
    folders.write("assets/buildings.json", "{\"assets\": [" + entries + "]}");
    // Created after the file is written, so constructing the manager finds the new building
    // definitions.
    resources = std::make_unique<MY_ResourceManager>();
}

ComponentShaderBase* GameAssetsTest::shader() {
    auto* made = new ComponentShaderBase(true);
    made->components.push_back(new ShaderComponentMVP(made));
    made->components.push_back(new ShaderComponentTexture(made, -1.0f));
    made->compileShader();
    // The fixture's own reference, released again in TearDown.
    made->incrementReferenceCount();
    shaders.push_back(made);
    return made;
}
