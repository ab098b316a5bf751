#pragma once

#include <string>

// The game's files with every kind of asset filled to the limits the README
// states, in both scenario files: each keeps the game's own entries and adds,
// after them, entries naming one file of each kind at its cap (pictures of
// 4,096 x 4,096 pixels at 16 bits and interlaced, the layout the decoder needs
// most memory for; ten-minute 48 kHz stereo sounds; 32 MB fonts; 64 MB OBJ
// files of a million corners), enough of each to pass the game's budgets.
struct FilledAssets {
    // Entries added to each scenario file, by kind.
    static constexpr int textures = 4;
    static constexpr int nineSliced = 1;
    static constexpr int samplers = 2;
    static constexpr int sounds = 4; // half of them streamed
    static constexpr int fonts = 7;
    static constexpr int meshes = 4;

    // One line saying what is there.
    static std::string summary();
};

// Makes `folder` (a new folder) a working folder for the game: data/ with
// settings at 1280 x 720, and assets/ whose shipped files are links into
// `shippedAssets` (an absolute path) but for the two scenario files, written
// anew, and assets/filled/ with the large files. Exits with a message when a
// file cannot be made.
void makeFilledAssets(const std::string& folder, const std::string& shippedAssets);
