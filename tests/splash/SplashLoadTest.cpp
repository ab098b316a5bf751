#include "AssetFolders.h"
#include "GLContext.h"
#include "TestSplash.h"

#include "rendering/MeshEntity.h"
#include "rendering/MeshInterface.h"
#include "rendering/Texture.h"
#include "shaders/ComponentShaderBase.h"
#include "splash/Scene_Splash.h"
#include "splash/Scene_Splash_Engine.h"
#include "splash/Scene_Splash_MarrowKite.h"

#include <GL/glew.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Unloading a splash scene deletes its program, its logo's vertex array and
// its picture on the card; loading it again makes them anew and it draws the
// same frame.

namespace {

class SplashLoadTest : public SplashTest {
protected:
    std::vector<std::uint8_t> draw(Scene_Splash* splash) {
        render(splash, width, height);
        return readPixels(width, height);
    }

    // How many of the splash's GL objects, as named now, exist.
    struct Names {
        GLuint program, vertexArray, picture;
        int alive() const {
            GLint deleted = GL_TRUE;
            if (glIsProgram(program) == GL_TRUE) {
                glGetProgramiv(program, GL_DELETE_STATUS, &deleted);
            }
            return (deleted == GL_FALSE ? 1 : 0) + (glIsVertexArray(vertexArray) == GL_TRUE ? 1 : 0) +
                   (glIsTexture(picture) == GL_TRUE ? 1 : 0);
        }
    };
    static Names namesOf(Scene_Splash* splash) {
        return {splash->shader->programId, splash->logo->mesh->vaoId, splash->logoTexture->textureId};
    }
};

} // namespace

TEST_F(SplashLoadTest, UnloadingDeletesTheGLObjectsAndLoadingAgainDrawsTheSameFrame) {
    AssetFolders folders;
    struct Case {
        const char* what;
        std::function<Scene_Splash*()> make;
    };
    const std::vector<Case> cases = {
        {"a plain splash", [this] { return testSplash(game, 4, 2, {255, 128, 0, 255}, 10.0f); }},
        {"the engine splash", [this] { return new Scene_Splash_Engine(game); }},
        {"the maker splash", [this] { return new Scene_Splash_MarrowKite(game); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene_Splash* splash = c.make();
        updateBy(splash, 0.0); // the start loads the picture
        updateBy(splash, 0.0); // and the logo fills the window
        // Half way: the logo shows at full alpha (the engine splash's flickers a little).
        progress(splash, 0.5f);

        splash->load();
        EXPECT_TRUE(splash->loaded);
        const std::vector<std::uint8_t> before = draw(splash);
        const Names names = namesOf(splash);
        ASSERT_EQ(names.alive(), 3);
        int shown = 0;
        for (std::size_t i = 0; i < before.size(); i += 4) {
            shown += before[i] + before[i + 1] + before[i + 2] > 0 ? 1 : 0;
        }
        EXPECT_GT(shown, 50) << "the logo shows";

        splash->unload();
        EXPECT_FALSE(splash->loaded);
        EXPECT_EQ(names.alive(), 0);

        splash->load();
        EXPECT_EQ(namesOf(splash).alive(), 3);
        EXPECT_EQ(draw(splash), before);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        delete splash;
    }
}
