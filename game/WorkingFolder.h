#pragma once

#include <string>

// The game reads everything from "assets/" and keeps its settings in "data/",
// both relative to the working folder.
namespace tower {

// "" when the working folder holds an "assets" folder; otherwise the one line
// that tells the player how to start the game, to be shown before anything is
// written (no "data/" is made in a folder that is not the game's).
std::string workingFolderProblem();

} // namespace tower
