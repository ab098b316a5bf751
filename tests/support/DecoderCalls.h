#pragma once

// What the engine has asked of its sound and font decoders in this process, so
// a test can tell that a file was never decoded. The test binaries are linked
// with these decoder calls wrapped (as they are with the allocator's).
namespace decoderCalls {

// Frames libsndfile has delivered to sf_readf_short (samples, for mono files).
long long framesDecoded();
// Faces FreeType has been asked to make from memory.
int facesMade();

} // namespace decoderCalls
