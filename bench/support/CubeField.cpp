/*
 * Builds a bench scene of count textured cubes laid out in a grid in front of one perspective
 * camera. The constructor makes one shader and one texture, takes a reference on each and hands
 * both to every cube; each cube gets its own mesh from MeshFactory. The destructor drops those two
 * references. All cubes hang under the cubes transform, and render clears the frame before the
 * scene draws.
 */
#include "CubeField.h"

#include "core/Transform.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"
#include "rendering/PerspectiveCamera.h"
#include "rendering/ProgrammaticTexture.h"
#include "rendering/RenderOptions.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int textureSize = 64;
constexpr float spacing = 1.6f;

// A checker board of two colours with a gradient through it, so that every
// mipmap level differs.
ProgrammaticTexture* makeTexture() {
    auto* texture = new ProgrammaticTexture(true);
    // The buffer is handed to the texture through data; this function keeps no pointer to it.
    auto* pixels = static_cast<unsigned char*>(std::malloc(textureSize * textureSize * 4));
    for (int y = 0; y < textureSize; ++y) {
        for (int x = 0; x < textureSize; ++x) {
            unsigned char* p = pixels + (y * textureSize + x) * 4;
            // Squares of 8 pixels alternate, light where x / 8 + y / 8 is even. At x and y of 63
            // the channels reach 166, 137 and 213, all within a byte.
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            p[0] = static_cast<unsigned char>(light ? 230 : 40 + x * 2);
            p[1] = static_cast<unsigned char>(light ? 200 - y : 90);
            p[2] = static_cast<unsigned char>(light ? 60 : 150 + y);
            p[3] = 255;
        }
    }
    texture->width = texture->height = textureSize;
    texture->channels = 4;
    texture->numPixels = textureSize * textureSize;
    texture->numBytes = texture->numPixels * 4;
    texture->data = pixels;
    texture->load();
    return texture;
}

ComponentShaderBase* makeShader() {
    auto* shader = new ComponentShaderBase(true);
    shader->components.push_back(new ShaderComponentMVP(shader));
    shader->components.push_back(new ShaderComponentTexture(shader, -1.0f));
    shader->compileShader();
    shader->load();
    return shader;
}

} // namespace

CubeField::CubeField(Game* game, int count, float aspect) : Scene(game) {
    shader = makeShader();
    shader->incrementReferenceCount();
    texture = makeTexture();
    texture->incrementReferenceCount();

    // The camera looks along +x with +y up and +z to the right; the cubes stand
    // in the plane x = distance, far enough away for all of them to be seen.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count * aspect))));
    const int rows = std::max(1, (count + columns - 1) / columns);
    // The framing takes half the vertical view to be 30 degrees, here converted to radians.
    const float halfTangent = std::tan(30.0f * 0.017453292f);
    // For count 100 and aspect 16/9 there are 14 columns (the ceiling of the square root of 177.8)
    // and 113 / 14 = 8 rows. The rows' term is 8 * 1.6 * 0.5 / 0.577 = 11.08, which beats the
    // columns' 10.91, so distance is 1.1 * 11.08 + 2 = 14.19.
    const float distance =
        1.1f * std::max(rows * spacing * 0.5f / halfTangent, columns * spacing * 0.5f / (halfTangent * aspect)) + 2.0f;

    auto* camera = new PerspectiveCamera();
    // The far clip lies ten units past the grid's plane, so turned cubes reaching slightly beyond
    // x = distance stay inside it.
    camera->farClip = distance + 10.0f;
    childTransform->addChild(camera, false);
    cameras.push_back(camera);
    activeCamera = camera;

    cubes = new Transform();
    childTransform->addChild(cubes, false);
    for (int i = 0; i < count; ++i) {
        MeshInterface* mesh = MeshFactory::getCubeMesh(0.5f);
        mesh->pushTexture(texture);
        auto* cube = new MeshEntity(mesh, shader, true);
        Transform* place = cubes->addChild(cube);
        const int row = i / columns;
        const int column = i % columns;
        // Rows and columns are centred on the camera's axis: with 8 rows, row 0 sits at y = -3.5 *
        // 1.6 = -5.6 and row 7 at 5.6.
        place->translate(distance, (row - (rows - 1) * 0.5f) * spacing, (column - (columns - 1) * 0.5f) * spacing);
        // The axis is used as given, so it is a unit one.
        place->rotate(static_cast<float>(25 + (i * 37) % 50), 0.70710678f, 0.70710678f, 0.0f);
    }
}

CubeField::~CubeField() {
    texture->decrementAndDelete();
    shader->decrementAndDelete();
}

void CubeField::render(MatrixStack* matrixStack, RenderOptions* renderOptions) {
    glClearColor(0.1f, 0.12f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Scene::render(matrixStack, renderOptions);
}
