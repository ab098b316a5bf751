#include "MemoryFile.h"
#include "TargetEntries.h"

#include "audio/OpenAL_Buffer.h"

#include <cstdlib>

namespace fuzz {

// A sound file as an audio entry meets it: checked, decoded by libsndfile into
// 16-bit samples within the length bound, and handed to OpenAL (no device is
// needed: quietEngine picks OpenAL's null output).
int fuzzSound(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    auto* buffer = new OpenAL_Buffer(file.path().c_str());
    // What a stream later copies its chunks from must be what the buffer says it holds.
    if (buffer->sampleCount != static_cast<int>(buffer->samples.size()) ||
        buffer->samples.size() > static_cast<std::size_t>(OpenAL_Buffer::maxSamples)) {
        std::abort();
    }
    delete buffer;
    return 0;
}

} // namespace fuzz
