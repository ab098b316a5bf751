#pragma once

// What the engine has asked of its sound and font decoders and of its OBJ
// reader in this process, so a test can tell that a file was never decoded or
// parsed. The test binaries are linked with these calls wrapped (as they are
// with the allocator's).
#include <cstddef>

namespace decoderCalls {

// Frames libsndfile has delivered to sf_readf_short (samples, for mono files).
long long framesDecoded();
// Faces FreeType has been asked to make from memory.
int facesMade();
// OBJ texts handed to tinyobjloader to parse.
int objFilesParsed();
// Material texts handed to tinyobjloader to parse (by its LoadMtl).
int materialFilesParsed();

// What the OBJ reader held, besides the engine's arrays, when it returned the
// last file: the values of tag lines, the skin weights, the materials and the
// settings of theirs it does not know.
struct ObjHeld {
    std::size_t tagValues = 0;
    std::size_t skinWeights = 0;
    std::size_t materials = 0;
    std::size_t unknownMaterialSettings = 0;
};
ObjHeld lastObjHeld();

} // namespace decoderCalls
