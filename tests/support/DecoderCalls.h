#pragma once

// What the engine has asked of its sound and font decoders and of its OBJ
// reader in this process, so a test can tell that a file was never decoded or
// parsed. The test binaries are linked with these calls wrapped (as they are
// with the allocator's).
namespace decoderCalls {

// Frames libsndfile has delivered to sf_readf_short (samples, for mono files).
long long framesDecoded();
// Faces FreeType has been asked to make from memory.
int facesMade();
// OBJ texts handed to tinyobjloader to parse.
int objFilesParsed();

} // namespace decoderCalls
