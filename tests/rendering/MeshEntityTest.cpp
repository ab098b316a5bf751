/*
 * Tests a MeshEntity, the Plane and Sprite entities and SpriteSheetAnimation by drawing into a
 * live fixture and reading back pixels. They check how an entity wraps its mesh in a mesh
 * Transform under its child Transform, and how setShader, refused shaders and destruction move the
 * reference counts of shaders, meshes and textures. They also check that render uses either the
 * entity's shader or the pass's override and gives the options back as found, and that load,
 * unload and update reach the tree beneath. Shaders come from flatShader or uncompiledShader,
 * which pass each to keep so the test holds a reference. NotedMesh and NotedTexture set a caller's
 * flag in their destructors, so deletion can be asserted after the owner has let go. Table-driven
 * cases run under SCOPED_TRACE so a failure names its row.
 */
#include "DrawingFixture.h"
#include "LogCapture.h"
#include "PixelTexture.h"
#include "ProbeNode.h"

#include "core/Step.h"
#include "core/Transform.h"
#include "core/MatrixStack.h"
#include "rendering/MeshEntity.h"
#include "rendering/MeshFactory.h"
#include "rendering/MeshInterface.h"
#include "rendering/Plane.h"
#include "rendering/ProgrammaticTexture.h"
#include "rendering/RenderOptions.h"
#include "rendering/Sprite.h"
#include "rendering/SpriteSheet.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponentMVP.h"
#include "shaders/ShaderComponentTexture.h"
#include "shaders/ShaderComponentTint.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Positions are normalised device coordinates throughout: the matrices stay at
// the identity, so a quad from -1 to 1 covers the 64 x 64 viewport.

namespace {

// A mesh that notes its own deletion.
class NotedMesh : public QuadMesh {
public:
    // NodeResource is named here although QuadMesh is the only direct base, so it is a virtual
    // base and this argument is the one that sets the mesh's auto-release flag. The flag pointed
    // to must outlive the mesh, since the destructor writes through it.
    NotedMesh(bool autoRelease, bool* deleted) : NodeResource(autoRelease), QuadMesh(autoRelease), deleted(deleted) {}
    // Runs whenever the last holder deletes the mesh, so a test can check the flag after its own
    // pointer is no longer usable.
    ~NotedMesh() override { *deleted = true; }

private:
    // Caller-owned flag, set to true only by the destructor.
    bool* deleted;
};

// An auto-release texture of the given RGBA pixels (first row first), loaded,
// that notes its own deletion.
class NotedTexture : public ProgrammaticTexture {
public:
    // rgba must hold w × h × 4 bytes, one per channel, in rows from the first.
    NotedTexture(unsigned w, unsigned h, const std::vector<std::uint8_t>& rgba, bool* deleted)
        : NodeResource(true), ProgrammaticTexture(false), deleted(deleted) {
        // Four channels per pixel, matching the RGBA bytes copied into data next.
        setSize(w, h, 4);
        data = mallocCopy(rgba);
        // Loaded at construction, so a mesh or sprite sheet can show it without a separate load
        // call.
        load();
    }
    ~NotedTexture() override { *deleted = true; }

private:
    bool* deleted;
};

// The text of a thrown C string, or "" when nothing (or something else) was thrown.
std::string thrownText(const std::function<void()>& action) {
    // Only a thrown const char* yields text; any other exception is swallowed and returns the same
    // empty string as no throw, so a comparison against notCompiled fails in both cases.
    try {
        action();
    } catch (const char* text) {
        return text;
    } catch (...) {
    }
    return "";
}

// The exact text setShader throws for a shader whose isCompiled is false; the tests compare it
// character for character.
const char* const notCompiled = "shader not compiled; cannot setShader";

// The shaders made here are kept by the test until TearDown, so counts read as
// 1 + the entities' references.
class MeshEntityTest : public DrawingFixture {
protected:
    // Shared by every render in a test; the drawing tests check that the model matrix stack is
    // empty again after each render.
    MatrixStack stack;
    // Reused across passes: tests set overrideShader and shader before a render and then check
    // what render left in shader.
    RenderOptions options;
    // The animation tests set deltaTime before each update, so elapsed time is exact.
    Step step;

    // A compiled, unloaded shader painting one flat colour over the white
    // vertices. Its texture component sends every uniform again at each draw,
    // as the engine's shaders do, so one shader can draw several meshes.
    ComponentShaderBase* flatShader(const Rgb& colour) {
        auto* shader = new ComponentShaderBase(true);
        shader->components.push_back(new ShaderComponentMVP(shader));
        shader->components.push_back(new ShaderComponentTexture(shader, -1.0f));
        // Each channel is passed as colour / 255 − 1: red (255, 0, 0) passes 0, −1, −1, and black
        // passes −1 for all three.
        shader->components.push_back(new ShaderComponentTint(shader, colour[0] / 255.0f - 1.0f,
                                                             colour[1] / 255.0f - 1.0f, colour[2] / 255.0f - 1.0f));
        // Compiled but not loaded: setShader accepts it, and the entity loads it only when it
        // loads itself.
        shader->compileShader();
        // keep takes the test's reference, so a fresh shader reads 1 and each entity holding it
        // adds one more.
        return keep(shader);
    }

    // A shader whose texts were never assembled.
    ComponentShaderBase* uncompiledShader() {
        auto* shader = new ComponentShaderBase(true);
        shader->components.push_back(new ShaderComponentMVP(shader));
        // No compileShader call, so isCompiled stays false and every setShader or constructor
        // given this shader throws notCompiled.
        return keep(shader);
    }

    static void clear() {
        // Opaque black background: any pixel still black afterwards means nothing was drawn there.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static std::array<float, 2> uv(MeshInterface* mesh, unsigned vertex) {
        // at() checks the index, so asking for a vertex the mesh lacks throws std::out_of_range
        // instead of reading past the vector.
        return {mesh->vertices.at(vertex).u, mesh->vertices.at(vertex).v};
    }
};

using PlaneTest = MeshEntityTest;
using SpriteTest = MeshEntityTest;

} // namespace

// ---- construction and references ----

TEST_F(MeshEntityTest, TheMeshHangsInItsOwnTransformUnderTheChildTransform) {
    // false: the mesh does not auto-release, so it outlives the entity and the unique_ptr deletes
    // it at the end.
    std::unique_ptr<QuadMesh> mesh(MeshFactory::getPlaneMesh(1.0f, 1.0f, false));
    {
        // No shader, and false as the third argument, so the entity loads nothing at construction.
        MeshEntity entity(mesh.get(), nullptr, false);
        EXPECT_EQ(entity.mesh, mesh.get());
        EXPECT_EQ(entity.shader, nullptr);
        // One child only: the meshTransform, which in turn holds the mesh itself.
        ASSERT_EQ(entity.childTransform->children.size(), 1u);
        EXPECT_EQ(entity.childTransform->children[0], entity.meshTransform);
        EXPECT_EQ(entity.meshTransform->children, std::vector<NodeChild*>{mesh.get()});
        EXPECT_EQ(mesh->referenceCount, 1) << "one reference, which the mesh's Transform gives back";
    }
    // The entity's destruction gave the reference back; because the mesh is not auto-release it
    // still exists to be read.
    EXPECT_EQ(mesh->referenceCount, 0);
}

TEST_F(MeshEntityTest, SetShaderCountsEachShaderOnceAndReleasesTheOldOne) {
    ComponentShaderBase* a = flatShader(red);
    ComponentShaderBase* b = flatShader(green);
    std::unique_ptr<QuadMesh> mesh(MeshFactory::getPlaneMesh(1.0f, 1.0f, false));
    auto entity = std::make_unique<MeshEntity>(mesh.get(), a, false);

    // One row per setShader call, applied in order to the same entity, so each row's counts follow
    // from the row before it.
    struct Change {
        const char* name;
        Shader* shader;
        int countA; // including the test's own reference
        int countB;
    };
    // Setting the current shader again counts nothing, switching releases the old shader and takes
    // the new, and null releases without taking; after b, none, then a, a is back at 2 and b at 1.
    const std::vector<Change> changes = {
        {"the same shader again", a, 2, 1},
        {"another shader", b, 1, 2},
        {"that one twice", b, 1, 2},
        {"none", nullptr, 1, 1},
        {"none again", nullptr, 1, 1},
        {"back to the first", a, 2, 1},
    };
    // Before any change a holds the test's reference and the entity's.
    EXPECT_EQ(a->referenceCount, 2);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        entity->setShader(c.shader, false);
        // The entity's shader pointer follows every call, including null.
        EXPECT_EQ(entity->shader, c.shader);
        EXPECT_EQ(a->referenceCount, c.countA);
        EXPECT_EQ(b->referenceCount, c.countB);
    }

    // Destroying the entity gives back its one shader reference and its mesh reference, leaving
    // only the test's counts.
    entity.reset();
    EXPECT_EQ(a->referenceCount, 1);
    EXPECT_EQ(b->referenceCount, 1);
    EXPECT_EQ(mesh->referenceCount, 0);
}

TEST_F(MeshEntityTest, DestructionReleasesTheMeshByTheCountRule) {
    struct Case {
        const char* name;
        bool autoRelease;
        bool heldElsewhere;
        bool deleted;
    };
    // The mesh is deleted only when it auto-releases and the entity held its last reference; a
    // count of zero alone does not delete a kept mesh.
    const std::vector<Case> cases = {
        {"auto-release, held by the entity alone", true, false, true},
        {"auto-release, held elsewhere too", true, true, false},
        {"not auto-release", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool deleted = false;
        auto* mesh = new NotedMesh(c.autoRelease, &deleted);
        if (c.heldElsewhere) {
            // A second holder, so the entity's release leaves the count at 1 instead of 0.
            mesh->incrementReferenceCount();
        }
        // Built and destroyed at once; the flag alone shows what destruction did to the mesh.
        delete new MeshEntity(mesh, flatShader(red), true);
        EXPECT_EQ(deleted, c.deleted);
        if (!deleted) {
            // A surviving mesh has lost exactly the entity's one reference.
            EXPECT_EQ(mesh->referenceCount, c.heldElsewhere ? 1 : 0);
            if (c.heldElsewhere) {
                // Dropping the test's reference brings an auto-release mesh to zero, which deletes
                // it.
                mesh->decrementAndDelete();
                EXPECT_TRUE(deleted);
            } else {
                // Not auto-release: its count reached zero without deletion, so the test frees it.
                delete mesh;
            }
        }
    }
}

// Unloading clears isCompiled as well, so a shader taken down since its
// compilation is refused like one never compiled.
TEST_F(MeshEntityTest, AShaderWithoutAssembledTextsIsRefusedAndTheOldOneKept) {
    ComponentShaderBase* kept = flatShader(red);
    ComponentShaderBase* unloaded = flatShader(green);
    // A load and unload after compileShader leaves this shader with isCompiled false.
    unloaded->load();
    unloaded->unload();
    ASSERT_FALSE(unloaded->isCompiled);
    std::unique_ptr<QuadMesh> mesh(MeshFactory::getPlaneMesh(1.0f, 1.0f, false));
    MeshEntity entity(mesh.get(), kept, false);

    // Both refused shaders run through the same checks, and each attempt must leave the entity
    // exactly as it was.
    for (ComponentShaderBase* refused : {uncompiledShader(), unloaded}) {
        SCOPED_TRACE(refused == unloaded ? "unloaded" : "never compiled");
        EXPECT_EQ(thrownText([&] { entity.setShader(refused, true); }), notCompiled);
        EXPECT_EQ(entity.shader, kept);
        // Still the test's reference and the entity's: the refused call moved no count on the kept
        // shader.
        EXPECT_EQ(kept->referenceCount, 2);
        // Only the test's reference: the refused shader was not counted by the entity.
        EXPECT_EQ(refused->referenceCount, 1);
        // The entity was built with false, and a refused shader loads nothing.
        EXPECT_FALSE(entity.loaded);
    }
}

// The entity's parts are undone by the throw: an auto-release mesh goes, a kept
// one is left with its count as before, and the shader is not counted.
TEST_F(MeshEntityTest, AConstructorRefusingItsShaderLeavesNothingBehind) {
    ComponentShaderBase* refused = uncompiledShader();
    // Both kinds of mesh: the throw must delete an auto-release mesh and leave a kept one alive.
    for (const bool autoRelease : {true, false}) {
        SCOPED_TRACE(autoRelease ? "auto-release mesh" : "kept mesh");
        bool deleted = false;
        auto* mesh = new NotedMesh(autoRelease, &deleted);
        // The entity is a local of the lambda, so the throw leaves its constructor and the lambda
        // before thrownText catches it.
        EXPECT_EQ(thrownText([&] { MeshEntity entity(mesh, refused, true); }), notCompiled);
        EXPECT_EQ(deleted, autoRelease);
        if (!autoRelease) {
            // The kept mesh ends at zero references, so whatever the failed constructor took was
            // given back.
            EXPECT_EQ(mesh->referenceCount, 0);
            delete mesh;
        }
        // The refused shader keeps only the test's reference after every attempt.
        EXPECT_EQ(refused->referenceCount, 1);
    }
    // The sprite's own quad goes with it (the leak checker would see it).
    EXPECT_EQ(thrownText([&] { Sprite sprite(refused); }), notCompiled);
}

// ---- drawing ----

// Three mesh entities take turns: the outer one's mesh lies left, a nested one
// is drawn before it and lies right. A nested entity that failed to give the
// options back would leave its colour on the outer mesh.
TEST_F(MeshEntityTest, EachEntityDrawsWithItsShaderUnlessThePassOverridesThem) {
    // Set as options.shader before each render, so the test can see that render puts back what it
    // found.
    ComponentShaderBase* before = flatShader(black);
    // Half a viewport wide (x −0.5 to 0.5) and full height; moved left by 0.5, it covers x −1 to
    // 0, where pixel column 16 of 64 lies.
    auto outer = std::make_unique<MeshEntity>(MeshFactory::getPlaneMesh(0.5f, 1.0f, true), flatShader(red), true);
    outer->meshTransform->translate(-0.5f, 0.0f, 0.0f);
    // The same half-width mesh, with green as its own shader.
    auto* inner = new MeshEntity(MeshFactory::getPlaneMesh(0.5f, 1.0f, true), flatShader(green), true);
    // Inserted at index 0, ahead of the meshTransform, so it draws first; moved right by 0.5, it
    // covers x 0 to 1, where column 48 lies.
    outer->childTransform->insertChildAt(inner, 0)->translate(0.5f, 0.0f, 0.0f);
    ComponentShaderBase* blueOverride = flatShader(blue);
    // Loaded by hand, since no entity holds it to load it.
    blueOverride->load();

    struct Pass {
        const char* name;
        Shader* overrideShader;
        Rgb left;
        Rgb right;
    };
    // The third pass repeats the first, so an override that stuck to an entity or to the options
    // after the second pass would show blue here.
    const std::vector<Pass> passes = {
        {"own shaders", nullptr, red, green},
        {"override", blueOverride, blue, blue},
        {"own shaders again", nullptr, red, green},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        clear();
        options.overrideShader = pass.overrideShader;
        // After render options.shader must be this again, with or without an override.
        options.shader = before;
        outer->render(&stack, &options);
        expectPixel(16, 32, pass.left, 1);
        expectPixel(48, 32, pass.right, 1);
        EXPECT_EQ(options.shader, before);
        // Every model matrix pushed during the render was popped again.
        EXPECT_TRUE(stack.modelMatrixStack.empty());
    }
    // Three passes of drawing left no GL error pending.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshEntityTest, WithoutAShaderOnlyTheOverrideDraws) {
    ComponentShaderBase* blueOverride = flatShader(blue);
    blueOverride->load();
    ComponentShaderBase* own = flatShader(red);
    MeshEntity entity(MeshFactory::getPlaneMesh(1.0f, 1.0f, true), own, true);
    // Setting null releases the shader as well: own drops back to the test's single reference.
    entity.setShader(nullptr, true);
    EXPECT_EQ(entity.shader, nullptr);
    EXPECT_EQ(own->referenceCount, 1);

    LogCapture log;
    // Errors are recorded in the captured log instead of thrown, so render can go on and the
    // message can be compared.
    Log::throwOnError = false;
    struct Pass {
        const char* name;
        Shader* overrideShader;
        Rgb centre;
        std::vector<std::string> errors;
    };
    // Without an override the mesh has no shader: render logs one error and the centre stays
    // black. With one it draws blue and logs nothing.
    const std::vector<Pass> passes = {
        {"no override", nullptr, black, {"Mesh has no shader"}},
        {"override", blueOverride, blue, {}},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        log.clear();
        clear();
        options.overrideShader = pass.overrideShader;
        entity.render(&stack, &options);
        EXPECT_EQ(log.texts(Log::Level::Error), pass.errors);
        expectPixel(32, 32, pass.centre, 1);
        // Render leaves options.shader null, as it found it.
        EXPECT_EQ(options.shader, nullptr);
    }
}

// ---- loading ----

TEST_F(MeshEntityTest, ConstructionLoadsOnlyWithAShaderAndDefaultAttributes) {
    struct Case {
        const char* name;
        bool withShader;
        bool configureDefaultAttributes;
        bool loaded;
    };
    // Loading happens only with both a shader and a true third argument; either alone leaves the
    // entity, its child Transform and the shader unloaded.
    const std::vector<Case> cases = {
        {"shader and attributes", true, true, true},
        {"shader without attributes", true, false, false},
        {"attributes without shader", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh shader per case, so its loaded flag reflects this entity alone.
        Shader* shader = c.withShader ? flatShader(red) : nullptr;
        MeshEntity entity(MeshFactory::getPlaneMesh(1.0f, 1.0f, true), shader, c.configureDefaultAttributes);
        EXPECT_EQ(entity.loaded, c.loaded);
        EXPECT_EQ(entity.childTransform->loaded, c.loaded);
        if (shader != nullptr) {
            EXPECT_EQ(shader->loaded, c.loaded);
        }
    }
}

// A later shader on a loaded entity is taken as it is; loading again does not
// reach it, because the entity is loaded already.
TEST_F(MeshEntityTest, LoadActsOnceAndUnloadAlwaysReachesTheChildTransform) {
    std::vector<std::string> journal;
    ComponentShaderBase* shader = flatShader(red);
    MeshEntity entity(MeshFactory::getPlaneMesh(1.0f, 1.0f, true), nullptr, false);
    // The probe appends to journal each call that reaches it, showing what the child Transform
    // passes down.
    entity.childTransform->addChild(new ProbeNode(&journal), false);

    // The entity was never loaded, yet unload still reaches the probe.
    entity.unload();
    EXPECT_EQ(journal, std::vector<std::string>{"unload"}) << "unloaded at construction, yet passed down";

    // Giving a shader with true loads the entity, the shader and the mesh.
    entity.setShader(shader, true);
    EXPECT_TRUE(entity.loaded);
    EXPECT_TRUE(shader->loaded);
    EXPECT_TRUE(entity.mesh->loaded);

    // The shader is unloaded behind the entity's back; load on a loaded entity then does nothing
    // and does not reload it.
    shader->unload();
    entity.load();
    EXPECT_FALSE(shader->loaded) << "a loaded entity loads nothing again";
    // Recompiled, since unloading cleared isCompiled as the refusal test shows.
    shader->compileShader();

    journal.clear();
    // Loaded again, so the next unload has something to take down.
    shader->load();
    // Unloading a loaded entity reaches the shader, the mesh, which frees its array name, and the
    // probe.
    entity.unload();
    EXPECT_FALSE(entity.loaded);
    EXPECT_FALSE(shader->loaded);
    EXPECT_FALSE(entity.mesh->loaded);
    EXPECT_EQ(entity.mesh->vaoId, 0u);
    // Loaded once more, to show a second unload of an unloaded entity leaves the shader alone.
    shader->load();
    entity.unload();
    EXPECT_TRUE(shader->loaded) << "an unloaded entity unloads nothing again";
    // One probe entry per entity.unload call, whether or not the entity was loaded at the time.
    EXPECT_EQ(journal, (std::vector<std::string>{"unload", "unload"}));
}

TEST_F(MeshEntityTest, UpdatePassesToTheTreeWhileEnabled) {
    std::vector<std::string> journal;
    MeshEntity entity(MeshFactory::getPlaneMesh(1.0f, 1.0f, true), nullptr, false);
    entity.childTransform->addChild(new ProbeNode(&journal), false);
    // The first update reaches the probe; with updateEnabled false the second stops at the entity.
    entity.update(&step);
    entity.updateEnabled = false;
    entity.update(&step);
    EXPECT_EQ(journal, std::vector<std::string>{"update"});
}

// ---- planes ----

TEST_F(PlaneTest, SizeAndOffsetsPlaceTheCorners) {
    struct Case {
        float size, offsetX, offsetY, offsetZ;
        float minX, minY, maxX, maxY, z;
    };
    // Corners sit at ±size / 2 minus the offset: size 4 with offsetX 1 gives x from −2 − 1 = −3 to
    // 2 − 1 = 1, offsetY −1 gives y from −1 to 3, and offsetZ 0.5 puts the flat plane at z −0.5.
    const std::vector<Case> cases = {
        {2, 0, 0, 0, -1, -1, 1, 1, 0},
        {1, -0.5f, -0.5f, 0, 0, 0, 1, 1, 0},
        {4, 1, -1, 0.5f, -3, -1, 1, 3, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        Plane plane(c.size, c.offsetX, c.offsetY, c.offsetZ);
        const orva::Box box = plane.mesh->calcBoundingBox();
        EXPECT_FLOAT_EQ(box.x, c.minX);
        EXPECT_FLOAT_EQ(box.y, c.minY);
        EXPECT_FLOAT_EQ(box.x + box.width, c.maxX);
        EXPECT_FLOAT_EQ(box.y + box.height, c.maxY);
        EXPECT_FLOAT_EQ(box.z, c.z);
        EXPECT_FLOAT_EQ(box.depth, 0.0f);
        EXPECT_TRUE(plane.mesh->dirty) << "the moved corners still have to reach the card";
    }
}

// The user interface's way: built without a shader, given one afterwards.
TEST_F(PlaneTest, TakesItsShaderLaterAndDrawsWhereItsCornersAre) {
    // Size 1 with offsets −0.5 puts the corners at 0 and 1 on both axes, the top right quarter of
    // the viewport.
    Plane plane(1, -0.5f, -0.5f, 0);
    EXPECT_EQ(plane.typeName(), "Plane");
    EXPECT_EQ(plane.shader, nullptr);
    // No shader yet, so construction loaded nothing.
    EXPECT_FALSE(plane.loaded);

    // true loads the plane now that it has a shader.
    plane.setShader(flatShader(red), true);
    EXPECT_TRUE(plane.loaded);
    clear();
    plane.render(&stack, &options);
    expectPixel(48, 48, red, 1); // (0, 0) to (1, 1): the top right quarter
    expectPixel(16, 16, black, 1);
    expectPixel(16, 48, black, 1);
    expectPixel(48, 16, black, 1);
}

// ---- sprites ----

TEST_F(SpriteTest, IsAUnitSquareWithNothingToPlay) {
    // A sprite builds its own unit quad, and with a shader given its construction loads it.
    Sprite sprite(flatShader(red));
    const orva::Box box = sprite.mesh->calcBoundingBox();
    EXPECT_FLOAT_EQ(box.x, -0.5f);
    EXPECT_FLOAT_EQ(box.y, -0.5f);
    EXPECT_FLOAT_EQ(box.width, 1.0f);
    EXPECT_FLOAT_EQ(box.height, 1.0f);
    EXPECT_EQ(sprite.spriteSheet, nullptr);
    EXPECT_EQ(sprite.currentAnimation, nullptr);
    // Playing is on by default, but with no animation set an update shows no frame.
    EXPECT_TRUE(sprite.playAnimation);
    EXPECT_TRUE(sprite.loaded);
}

TEST_F(SpriteTest, SetUVsPutsTheRectanglesTopOnTheQuadsTop) {
    struct Case {
        orva::Rectangle r;
        std::array<std::array<float, 2>, 4> uvs; // vertices 0 to 3
    };
    // u spans x to x + w and v spans y to y + h, with y + h on vertices 0 and 1: for (0.25, 0.5,
    // 0.25, 0.5) vertex 0 gets (0.25, 1) and vertex 2 gets (0.5, 0.5). A negative width swaps left
    // and right.
    const std::vector<Case> cases = {
        {orva::Rectangle(0, 0, 1, 1), {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}}},
        {orva::Rectangle(0.25f, 0.5f, 0.25f, 0.5f), {{{0.25f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0.25f, 0.5f}}}},
        {orva::Rectangle(0.5f, 0, -0.5f, 1), {{{0.5f, 1}, {0, 1}, {0, 0}, {0.5f, 0}}}}, // mirrored
    };
    Sprite sprite(flatShader(red));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r.x) + ", " + std::to_string(c.r.y));
        // Cleared first, so each case proves setUVs marks the mesh itself.
        sprite.mesh->dirty = false;
        sprite.setUVs(c.r);
        EXPECT_TRUE(sprite.mesh->dirty);
        for (unsigned v = 0; v < 4; ++v) {
            EXPECT_EQ(uv(sprite.mesh, v), c.uvs[v]) << "vertex " << v;
        }
    }
}

// What an update changes, by what the sprite has to play. The tree is updated
// in every case; the texture the mesh had stays unless a sheet replaces it.
TEST_F(SpriteTest, UpdateShowsTheCurrentFrameOnlyWhileAnAnimationPlays) {
    bool sheetTextureDeleted = false;
    bool ownTextureDeleted = false;
    // A white 1 × 1 texture; once pushed, the mesh holds a reference beside the test's.
    auto* own = new NotedTexture(1, 1, {255, 255, 255, 255}, &ownTextureDeleted);
    own->incrementReferenceCount(); // the test's, so it can be read after the sprite dropped it
    // The sheet takes this red texture and holds a reference; the test checks it is never deleted.
    SpriteSheet sheet(new NotedTexture(1, 1, {255, 0, 0, 255}, &sheetTextureDeleted));
    const orva::Rectangle first(0, 0, 0.5f, 0.5f);
    const orva::Rectangle second(0.5f, 0.5f, 0.5f, 0.5f);
    // The quad's own coordinates, left in place when no frame is shown.
    const std::array<std::array<float, 2>, 4> planeUVs{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    // What setUVs(second) gives: u from 0.5 to 1 and v from 0.5 to 1, with v 1 on vertices 0 and
    // 1.
    const std::array<std::array<float, 2>, 4> secondUVs{{{0.5f, 1}, {1, 1}, {1, 0.5f}, {0.5f, 0.5f}}};

    struct Case {
        const char* name;
        bool animation;
        bool playing;
        bool withSheet;
        std::array<std::array<float, 2>, 4> uvs;
        bool sheetShown;
    };
    // Only a playing animation changes the UVs; only one with a sheet also puts the sheet's
    // texture on the mesh in place of own.
    const std::vector<Case> cases = {
        {"no animation", false, true, true, planeUVs, false},
        {"paused animation", true, false, true, planeUVs, false},
        {"animation without a sheet", true, true, false, secondUVs, false},
        {"animation with a sheet", true, true, true, secondUVs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        // Fresh each case at frame 0; one 0.25 step of a 0.25 frame moves it to frame 1, the
        // second rectangle.
        SpriteSheetAnimation animation({first, second}, 0.25);
        step.deltaTime = 0.25;
        {
            Sprite sprite(flatShader(red));
            sprite.childTransform->addChild(new ProbeNode(&journal), false);
            // own goes on the mesh, taking its second reference.
            sprite.mesh->pushTexture(own);
            sprite.spriteSheet = c.withSheet ? &sheet : nullptr;
            sprite.currentAnimation = c.animation ? &animation : nullptr;
            sprite.playAnimation = c.playing;

            sprite.update(&step);
            EXPECT_EQ(journal, std::vector<std::string>{"update"});
            for (unsigned v = 0; v < 4; ++v) {
                EXPECT_EQ(uv(sprite.mesh, v), c.uvs[v]) << "vertex " << v;
            }
            EXPECT_EQ(sprite.mesh->textures,
                      std::vector<Texture*>{c.sheetShown ? sheet.texture : static_cast<Texture*>(own)});
            // When the sheet is shown the mesh holds its texture, bringing it to 2, and has
            // released own, leaving the test's 1.
            EXPECT_EQ(sheet.texture->referenceCount, c.sheetShown ? 2 : 1);
            EXPECT_EQ(own->referenceCount, c.sheetShown ? 1 : 2);
        }
        // The sprite's end gives back every reference its mesh held, whichever texture was on it.
        EXPECT_EQ(sheet.texture->referenceCount, 1);
        EXPECT_EQ(own->referenceCount, 1);
    }
    EXPECT_FALSE(sheetTextureDeleted);
    // The test's last reference; own auto-releases, so this deletes it.
    own->decrementAndDelete();
    EXPECT_TRUE(ownTextureDeleted);
}

// The sheet's texture is held by the sheet and the mesh only, and every update
// takes it off the mesh and puts it back: it must never be freed in between.
TEST_F(SpriteTest, PlayingShowsEachFrameOfTheSheetInTurn) {
    bool textureDeleted = false;
    // Left texel red, right texel green.
    auto sheet = std::make_unique<SpriteSheet>(
        new NotedTexture(2, 1, {255, 0, 0, 255, 0, 255, 0, 255}, &textureDeleted));
    // Frame 0 is the right half of the sheet (green) and frame 1 the left half (red); one 0.25
    // update moves one frame, so the first update already shows frame 1, red.
    SpriteSheetAnimation animation({orva::Rectangle(0.5f, 0, 0.5f, 1), orva::Rectangle(0, 0, 0.5f, 1)}, 0.25);
    // keep gives the test a reference, so the shader outlives the sprite.
    auto sprite = std::make_unique<Sprite>(keep(texturedShader()));
    // The unit quad from −0.5 to 0.5, doubled, reaches −1 to 1.
    sprite->childTransform->scale(2, 2, 1); // over the whole viewport
    sprite->spriteSheet = sheet.get();
    sprite->currentAnimation = &animation;
    step.deltaTime = 0.25;

    const std::vector<Rgb> shown = {red, green, red, green, red};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("update " + std::to_string(i + 1));
        sprite->update(&step);
        // (i + 1) % 2: update 1 ends on frame 1, update 2 on frame 0, and so on.
        EXPECT_EQ(animation.currentFrame, (i + 1) % 2);
        EXPECT_EQ(sprite->mesh->textures, std::vector<Texture*>{sheet->texture});
        // Exactly the sheet's and the mesh's references after each swap.
        EXPECT_EQ(sheet->texture->referenceCount, 2);
        clear();
        sprite->render(&stack, &options);
        // Columns 8 and 56 lie in the left and right halves; both show the same colour because
        // each frame covers a single texel of the sheet.
        expectPixel(8, 32, shown[i], 1);
        expectPixel(56, 32, shown[i], 1);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Destroying the sprite drops the mesh's reference, leaving only the sheet's.
    sprite.reset();
    EXPECT_FALSE(textureDeleted) << "the sheet still holds it";
    // The sheet drops the last reference, which deletes the auto-release texture.
    sheet.reset();
    EXPECT_TRUE(textureDeleted);
}

// ---- animations ----

TEST_F(SpriteTest, AnimationAdvancesByElapsedTimeAndWraps) {
    struct Case {
        const char* name;
        std::size_t frameCount;
        double frameDuration;
        std::vector<double> deltas;
        std::vector<std::size_t> frames; // after each delta
    };
    // The frame is the whole frames elapsed, modulo the count: in row two 0.5 is 2 frames, 0.875
    // is 3.5 and wraps to 0, and 1.0 is 4 and gives 1. In row four 0.5 is 2^19 frames and 2^19 mod
    // 3 = 2, then 1.0 is 2^20, mod 3 = 1.
    const std::vector<Case> cases = {
        {"time adds up across steps", 3, 0.25, {0.125, 0.125, 0.125, 0.125}, {0, 1, 1, 2}},
        {"a long step passes several frames", 3, 0.25, {0.5, 0.375, 0.125}, {2, 0, 1}},
        {"wrapping past the last frame", 3, 0.25, {0.75, 0.25, 1.0}, {0, 1, 2}},
        {"frames far shorter than the step", 3, 1.0 / (1 << 20), {0.5, 0.5}, {2, 1}},
        {"no duration: a frame per update", 3, 0.0, {0.0, 0.0, 0.0}, {1, 2, 0}},
        {"no frames", 0, 0.25, {1.0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Default rectangles: only their number matters to the index. With zero duration each
        // update moves one frame; with zero frames currentFrame stays 0.
        SpriteSheetAnimation animation(std::vector<orva::Rectangle>(c.frameCount), c.frameDuration);
        for (std::size_t i = 0; i < c.deltas.size(); ++i) {
            step.deltaTime = c.deltas[i];
            animation.update(&step);
            EXPECT_EQ(animation.currentFrame, c.frames[i]) << "after step " << i + 1;
        }
    }
}
