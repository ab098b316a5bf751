// Renders the tower game's meshes and textures the way the game shows them (orthographic camera pitched -45
// degrees, yaw 45 plus quarter turns, 8 units across, faces culled with the game's winding, the base shader's
// components) into PNG files, so the art can be looked at without the game. The sea is drawn with a stand-in
// for the game's water shader. Run from the repository root; writes into the folder given (build/preview).

#include "assets/ObjLoader.h"
#include "core/Configuration.h"
#include "core/MatrixStack.h"
#include "core/Step.h"
#include "core/Transform.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"
#include "rendering/OrthographicCamera.h"
#include "rendering/RenderOptions.h"
#include "rendering/Shader.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentDepthOffset.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Output size in pixels; render() also uses the HEIGHT/WIDTH ratio to size the camera's vertical
// extent, so 1280 x 720 gives a view 9/16 as tall as it is wide.
const int WIDTH = 1280, HEIGHT = 720;
// Clear colour for every image, so any pixel the water mesh does not cover still reads as sea.
const glm::vec3 SEA{0.18f, 0.46f, 0.52f};

// Same formulas as the game's water: 32 x 32 cells, banded alpha thinning out in rings from the centre.
const char* WATER_VERT = R"(#version 150
in vec3 aVertexPosition; in vec3 aVertexNormals; in vec4 aVertexColor; in vec2 aVertexUVs;
out vec4 fragColor; out vec2 fragUV; out float wave;
uniform mat4 MVP; uniform float time;
float h(vec3 p){ return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
float cnoise(vec3 p){ vec3 i = floor(p); vec3 f = fract(p); f = f*f*(3.0-2.0*f);
  float a = mix(mix(h(i), h(i+vec3(1,0,0)), f.x), mix(h(i+vec3(0,1,0)), h(i+vec3(1,1,0)), f.x), f.y);
  float b = mix(mix(h(i+vec3(0,0,1)), h(i+vec3(1,0,1)), f.x), mix(h(i+vec3(0,1,1)), h(i+vec3(1,1,1)), f.x), f.y);
  return mix(a, b, f.z) * 2.0 - 1.0; }
void main(){ fragColor = aVertexColor; fragUV = aVertexUVs; gl_Position = MVP * vec4(aVertexPosition, 1.0);
  fragUV.x -= mod(fragUV.x, 1.0/32.0); fragUV.y -= mod(fragUV.y, 1.0/32.0);
  wave = sin(fragUV.x*32.0+time)*cos(fragUV.y*32.0+time) + cnoise(vec3(fragUV*16.0, time*0.2))
       + cnoise(vec3(fragUV*8.0, time*1.5)) + cnoise(vec3(fragUV*4.0, time));
  gl_Position.y -= wave * 0.03; })";
// Alpha is the vertex wave times two noise layers, cut down to a multiple of 0.25, then lowered by
// the UV distance from the centre times 3, taken in steps of 0.1; at UV (0.9, 0.5) that distance
// term is 1.2, so the water fades out in rings towards its edges.
const char* WATER_FRAG = R"(#version 150
in vec4 fragColor; in vec2 fragUV; in float wave; out vec4 outColor; uniform float time;
float h(vec3 p){ return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
float cnoise(vec3 p){ vec3 i = floor(p); vec3 f = fract(p); f = f*f*(3.0-2.0*f);
  float a = mix(mix(h(i), h(i+vec3(1,0,0)), f.x), mix(h(i+vec3(0,1,0)), h(i+vec3(1,1,0)), f.x), f.y);
  float b = mix(mix(h(i+vec3(0,0,1)), h(i+vec3(1,0,1)), f.x), mix(h(i+vec3(0,1,1)), h(i+vec3(1,1,1)), f.x), f.y);
  return mix(a, b, f.z) * 2.0 - 1.0; }
void main(){ vec4 modFrag = fragColor;
  modFrag.a = wave*(cnoise(vec3(fragUV*15.0, time*1.01)) + cnoise(vec3(fragUV*31.0, time*1.29)));
  modFrag.a -= mod(modFrag.a, 0.25); float d = distance(fragUV, vec2(0.5))*3.0; modFrag.a -= d - mod(d, 0.1);
  outColor = modFrag; })";

// Compiles the two sources above directly and, on each clean call, uploads MVP and time by name;
// the RenderOptions and node arguments are not used.
class WaterShader : public Shader {
public:
    // A fixed time, so every run and every image shows the same frozen waves.
    float time = 7.0f;
    // NodeResource is named in this initialiser list, so it is a virtual base of Shader and this
    // most-derived class supplies its argument.
    WaterShader() : NodeResource(true) {
        loadFromSource(WATER_VERT, WATER_FRAG);
        isCompiled = true;
    }
    void clean(MatrixStack* ms, RenderOptions*, NodeRenderable*) override {
        glUniformMatrix4fv(glGetUniformLocation(programId, "MVP"), 1, GL_FALSE, glm::value_ptr(ms->getMVP()));
        glUniform1f(glGetUniformLocation(programId, "time"), time);
    }
};

// Caches keyed by asset id, so each OBJ and PNG is read at most once per run however many scenes
// use it.
std::map<std::string, MeshInterface*> meshes;
std::map<std::string, Texture*> textures;

// Returns the cached mesh or loads assets/meshes/<id>.obj; a file holding zero or several shapes
// prints the count and ends the program with status 1.
MeshInterface* mesh(const std::string& id) {
    auto found = meshes.find(id);
    if (found != meshes.end()) return found->second;
    std::vector<TriMesh*> loaded = orva::loadMeshesFromObj("assets/meshes/" + id + ".obj", false);
    if (loaded.size() != 1) {
        std::fprintf(stderr, "%s.obj holds %zu shapes, not one\n", id.c_str(), loaded.size());
        std::exit(1);
    }
    return meshes[id] = loaded[0];
}

Texture* texture(const std::string& id) {
    auto found = textures.find(id);
    if (found != textures.end()) return found->second;
    // Loaded right away, so the texture is ready before the first render.
    auto* t = new Texture("assets/textures/" + id + ".png", true, false, true);
    t->load();
    return textures[id] = t;
}

// A fresh mesh holding a copy of a model, textured, as the game builds its variants.
TriMesh* copyOf(const std::string& meshId, const std::string& textureId, float alpha = 1.0f) {
    // Working on a copy keeps per-instance edits (alpha here, the scaling and reversal in floor)
    // away from the cached source mesh.
    auto* m = new TriMesh(true);
    m->insertVertices(mesh(meshId));
    // Alpha goes into every vertex; with the blend function set in render, 0.25 gives the faint
    // ghost pieces.
    for (Vertex& v : m->vertices) v.alpha = alpha;
    // An empty id leaves the mesh untextured, as for the water and the cube.
    if (!textureId.empty()) m->pushTexture(texture(textureId));
    return m;
}

// Holds a transform tree and two shaders; the helpers hang entities under the root or a given
// transform, and render() attaches a camera, draws once and saves a PNG. foundation() must run
// before floor() or sea level is worked out, since both read foundationHeight.
struct Scene {
    Transform root;
    ComponentShaderBase* shader;
    WaterShader* water;
    float foundationHeight = 0;

    Scene() {
        shader = new ComponentShaderBase(true);
        shader->components.push_back(new ShaderComponentMVP(shader));
        shader->components.push_back(new ShaderComponentDepthOffset(shader));
        shader->components.push_back(new ShaderComponentTexture(shader, -1));
        shader->compileShader();
        shader->incrementReferenceCount();
        water = new WaterShader();
        water->incrementReferenceCount();
    }

    // Attaches to the given parent or to the root, and returns the transform from addChild so
    // callers can move and turn the piece.
    Transform* add(MeshInterface* m, Shader* s, Transform* parent = nullptr) {
        auto* entity = new MeshEntity(m, s, true);
        return (parent ? parent : &root)->addChild(entity);
    }

    void sea(float level) {
        Transform* w = add(copyOf("water", ""), water);
        w->translate(0, level, 0, false);
    }

    void foundation() {
        TriMesh* m = copyOf("foundation", "foundation");
        // Measured before the 4x spread in x and z; y keeps scale 1, so this height still places
        // the floors above it.
        foundationHeight = m->calcBoundingBox().height;
        add(m, shader)->scale(4, 1, 4, false);
    }

    // The floor as the game builds it: walls scaled by 4, the inner walls with their vertex list reversed.
    Transform* floor(int index, int viewed) {
        auto* f = new Transform();
        root.addChild(f, false);
        // Floors are one unit apart on top of the foundation: with a foundation height of 0.5,
        // index 2 sits at 2.5.
        f->translate(0, foundationHeight + index, 0, false);
        TriMesh* outside = copyOf("wall", "wallExterior");
        // Only x and z are spread, so the wall keeps its height of one floor.
        for (Vertex& v : outside->vertices) {
            v.x *= 4;
            v.z *= 4;
        }
        auto* inside = new TriMesh(true);
        inside->insertVertices(outside);
        // Reversing the whole list also reverses each triangle's corner order, which flips its
        // winding so the faces seen from inside survive back-face culling.
        std::reverse(inside->vertices.begin(), inside->vertices.end());
        inside->pushTexture(texture("wallInterior"));
        // The viewed floor gets a floor plate and its inner walls; floors above get only inner
        // walls at alpha 0.25; floors below get only outer walls.
        if (index == viewed) {
            // The 2 x 2 plane is laid flat by moving y into z and zeroing y; multiplying the UVs
            // by 4 repeats the texture four times along each side.
            QuadMesh* plate = MeshFactory::getPlaneMesh(2, 2, true);
            for (Vertex& v : plate->vertices) {
                v.z = v.y;
                v.y = 0;
                v.u *= 4;
                v.v *= 4;
            }
            plate->pushTexture(texture("empty"));
            auto* entity = new MeshEntity(plate, shader, true);
            f->addChild(entity, false);
            add(inside, shader, f);
        } else if (index > viewed) {
            for (Vertex& v : inside->vertices) v.alpha = 0.25f;
            add(inside, shader, f);
        } else {
            add(outside, shader, f);
        }
        return f;
    }

    // Grid cells 0..5 are shifted by -3, so cell 0 starts at -3 and cell 5 at 2. Aerial pieces on
    // the outer ring are turned to face outwards, each turn paired with a one-unit shift. x == 5
    // is tested first, so the corners (5, 0) and (5, 5) take the 180-degree turn; x == 0 keeps its
    // own facing.
    void building(Transform* f, const std::string& meshId, const std::string& textureId, int x, int z,
                  bool aerial = false, float alpha = 1.0f) {
        Transform* w = add(copyOf(meshId, textureId, alpha), shader, f);
        w->translate(x - 3.0f, 0, z - 3.0f, false);
        if (!aerial) return;
        if (x == 5) {
            w->translate(1, 0, 1);
            w->rotate(180, 0, 1, 0);
        } else if (z == 0 && x > 0) {
            w->translate(1, 0, 0);
            w->rotate(270, 0, 1, 0);
        } else if (z == 5 && x > 0) {
            w->translate(0, 0, 1);
            w->rotate(90, 0, 1, 0);
        }
    }

    void boat(float level, float z, float angle) {
        TriMesh* m = copyOf("boat", "boat");
        // The child offset along z is -1.5 times this bounding-box value; a value of -2 moves the
        // hull 3 units before the child's turn is applied.
        float minZ = m->calcBoundingBox().z;
        auto* entity = new MeshEntity(m, shader, true);
        Transform* w = root.addChild(entity);
        w->translate(0.5f, level, z, false);
        entity->childTransform->translate(0, 0, -1.5f * minZ, false);
        entity->childTransform->rotate(angle, 0, 1, 0);
    }

    void render(const std::string& path, float cameraHeight, float yaw, float halfWidth = 4.0f) {
        // A fresh camera is hung under the root for this one image and removed after drawing, so a
        // scene can be drawn again with another yaw or width.
        auto* camera = new OrthographicCamera(-halfWidth, halfWidth, -halfWidth, halfWidth, -100, 100);
        Transform* holder = root.addChild(camera);
        holder->translate(0, cameraHeight, 0, false);
        camera->pitch = -45;
        camera->yaw = yaw;
        // This replaces the top and bottom given to the constructor with halfWidth * HEIGHT /
        // WIDTH: a halfWidth of 4 gives 2.25, so the view is 8 by 4.5 units.
        camera->top = halfWidth * 2 * HEIGHT / WIDTH * 0.5f;
        camera->bottom = -camera->top;
        orva::step.cycles += 1;
        camera->update(&orva::step);

        glViewport(0, 0, WIDTH, HEIGHT);
        glClearColor(SEA.r, SEA.g, SEA.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Setting PREVIEW_NO_CULL to any value draws both sides of every face, which shows whether
        // a mesh's winding is what hides it.
        if (!std::getenv("PREVIEW_NO_CULL")) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Clockwise triangles count as front faces, matching the game's winding.
        glFrontFace(GL_CW);

        MatrixStack ms;
        RenderOptions options;
        ms.setViewMatrix(camera->getViewMatrix());
        ms.setProjectionMatrix(camera->getProjectionMatrix({WIDTH, HEIGHT}));
        root.render(&ms, &options);
        root.removeChild(holder);
        delete holder;

        std::vector<unsigned char> pixels(WIDTH * HEIGHT * 3), flipped(pixels.size());
        // Rows are tightly packed for any WIDTH; 1280 * 3 bytes is already a multiple of 4, but
        // other widths need not be.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        // glReadPixels returns the bottom row first, while PNG rows start at the top, so the rows
        // are copied in reverse order.
        for (int y = 0; y < HEIGHT; ++y)
            std::copy_n(&pixels[(HEIGHT - 1 - y) * WIDTH * 3], WIDTH * 3, &flipped[y * WIDTH * 3]);
        stbi_write_png(path.c_str(), WIDTH, HEIGHT, 3, flipped.data(), WIDTH * 3);
        std::printf("wrote %s\n", path.c_str());
        std::fflush(stdout);
    }
};

// The viewed floor with every kind of building on it, the floor below in its outer walls, two above in
// see-through walls, and the boat at its mooring.
void tower(const std::string& out) {
    Scene scene;
    scene.foundation();
    // The sea sits 0.4 below the top of the foundation; the boat floats at the same level.
    float level = scene.foundationHeight - 0.4f;
    scene.sea(level);
    scene.boat(level, 2, 90);
    // Floor 1 is the viewed one, so floor 0 shows its outer walls and floors 2 and 3 show faint
    // inner walls.
    scene.floor(0, 1);
    Transform* viewed = scene.floor(1, 1);
    scene.floor(2, 1);
    scene.floor(3, 1);
    // Maps grid cell (x, z) to its mesh id and texture id.
    std::map<std::pair<int, int>, std::pair<std::string, std::string>> core{
        {{1, 1}, {"stairs", "stairs"}},         {{2, 2}, {"room-1", "room"}},
        {{2, 1}, {"supplies-1", "supplies"}},   {{1, 2}, {"foodcourt-1", "foodcourt"}},
        {{3, 3}, {"room-2", "room"}},           {{4, 4}, {"room-3", "room"}},
        {{3, 1}, {"support", "support"}},       {{4, 2}, {"foodcourt-2", "foodcourt"}},
        {{1, 4}, {"supplies-2", "supplies"}},   {{2, 4}, {"blocked", "blocked"}},
        {{3, 2}, {"room-1", "room"}},           {{4, 1}, {"blocked", "blocked"}}};
    for (int x = 0; x < 6; ++x)
        for (int z = 0; z < 6; ++z) {
            auto found = core.find({x, z});
            if (found != core.end())
                scene.building(viewed, found->second.first, found->second.second, x, z);
            else if ((x == 0 && z == 2) || (x == 5 && z == 3) || (z == 0 && x == 2) || (z == 5 && x == 3))
                scene.building(viewed, "balloon", "balloon", x, z, true);
            else
                scene.building(viewed, "empty", "empty", x, z);
        }
    // Cell (3, 4) already holds an empty plate from the loop; the ghost is drawn as a second piece
    // in the same cell.
    scene.building(viewed, "room-2", "room", 3, 4, false, 0.25f); // the build cursor's ghost
    float camera = scene.foundationHeight + 1;
    // Yaws 45, 135, 225 and 315 show all four sides of the tower.
    for (int step = 0; step < 4; ++step)
        scene.render(out + "/tower-" + std::to_string(step) + ".png", camera, 45 + 90 * step);
    // A halfWidth of 2.2 gives a view 4.4 by 2.475 units, close in on the viewed floor.
    scene.render(out + "/close-0.png", camera, 45, 2.2f);
    scene.render(out + "/close-2.png", camera, 225, 2.2f);
}

// The start of a game from further out: boat out on a trip, the foundation and one floor.
void overview(const std::string& out) {
    Scene scene;
    scene.foundation();
    float level = scene.foundationHeight - 0.4f;
    scene.sea(level);
    scene.boat(level, 6, 0);
    Transform* floor = scene.floor(0, 0);
    for (int x = 0; x < 6; ++x)
        for (int z = 0; z < 6; ++z) {
            if (x == 2 && z == 2) scene.building(floor, "room-1", "room", x, z);
            else if (x == 2 && z == 1) scene.building(floor, "supplies-1", "supplies", x, z);
            else if (x == 1 && z == 2) scene.building(floor, "foodcourt-1", "foodcourt", x, z);
            else scene.building(floor, "empty", "empty", x, z);
        }
    // An untextured cube at alpha 0.25 in cell (4, 3).
    scene.building(floor, "cube", "", 4, 3, false, 0.25f);
    scene.render(out + "/start.png", scene.foundationHeight, 45);
    // A halfWidth of 9 makes the view 18 units across, enough to show the boat at z = 6.
    scene.render(out + "/wide.png", scene.foundationHeight, 45, 9);
}

// The foundation and the boat out of the water, to see their hulls.
void hulls(const std::string& out) {
    Scene scene;
    scene.foundation();
    // No sea is added, and the boat is raised to 0.2, so both hulls stand clear against the clear
    // colour.
    scene.boat(0.2f, 2, 90);
    scene.render(out + "/hulls.png", scene.foundationHeight * 0.5f, 45, 5);
}

} // namespace

int main(int argc, char** argv) {
    // The output folder defaults to build/preview, relative to the working directory; missing
    // parent folders are created too.
    std::string out = argc > 1 ? argv[1] : "build/preview";
    std::filesystem::create_directories(out);
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    // A hidden window exists only to supply the GL context.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(WIDTH, HEIGHT, "preview", nullptr, nullptr);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return 1;
    // glewInit can leave a GL error flag set; reading it here clears it, so it does not show up as
    // an error in later drawing.
    glGetError();
    // These defaults are set before any texture is loaded, so every PNG gets mipmaps and linear
    // filtering.
    orva::config.generateMipmapsDefault = true;
    orva::config.scaleModeMagDefault = GL_LINEAR;
    orva::config.scaleModeMinDefault = GL_LINEAR_MIPMAP_LINEAR;

    tower(out);
    overview(out);
    hulls(out);
    // The GL context goes with the process; the previews own nothing else worth tidying.
    std::_Exit(0);
}
