#pragma once

#include "AssetFolders.h"
#include "GLContext.h"
#include "LogCapture.h"

#include <memory>
#include <string>
#include <vector>

class ComponentShaderBase;
class MY_ResourceManager;

// The game's two scenarios built from small fixture files in a scratch copy of
// the game's folders, with the GL context, FreeType and the audio device their
// assets need. The main scenario holds the meshes "triangle", "wall" (two
// separate quads) and "spare" (the triangle again), and the textures "stone",
// "wallExterior", "wallInterior", "empty" and "moss".
class GameAssetsTest : public GLContextTest {
protected:
    AssetFolders folders;
    LogCapture log;
    std::unique_ptr<MY_ResourceManager> resources;

    void SetUp() override;
    void TearDown() override;

    // Writes the building definitions and builds both scenarios through the
    // game's resource manager. entries is the text inside the "assets" list.
    void loadBuildings(const std::string& entries);

    // A compiled shader (model-view-projection and texture) held until TearDown.
    ComponentShaderBase* shader();

    std::vector<std::string> warnings() const { return log.texts(Log::Level::Warning); }
    std::vector<std::string> errors() const { return log.texts(Log::Level::Error); }

private:
    std::vector<ComponentShaderBase*> shaders;
};
