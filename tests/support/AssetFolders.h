#pragma once

#include "ScratchDir.h"

// A scratch working directory laid out as the game's: assets/textures,
// assets/audio, assets/fonts and assets/meshes exist (so "../engine basics/..."
// resolves from each), and assets/engine basics is the project's own folder.
// Fixture files written through write() land beside them.
class AssetFolders : public ScratchDir {
public:
    AssetFolders();
};
