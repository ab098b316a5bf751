#include "AssetFolders.h"

#include <filesystem>

namespace fs = std::filesystem;

AssetFolders::AssetFolders() {
    for (const char* folder : {"assets/textures", "assets/audio", "assets/fonts", "assets/meshes"}) {
        fs::create_directories(fs::path(path()) / folder);
    }
    fs::create_directory_symlink(fs::path(TOWER_SOURCE_DIR) / "assets" / "engine basics",
                                 fs::path(path()) / "assets" / "engine basics");
}
