#pragma once

#include "audio/NodeOpenAL.h"
#include "core/NodeResource.h"

#include <AL/al.h>
#include <cstddef>
#include <cstdint>
#include <vector>

// A whole sound file decoded into one OpenAL buffer of signed 16-bit samples.
// The decoded samples stay in memory: streams copy their chunks out of them.
class OpenAL_Buffer : public virtual NodeOpenAL, public virtual NodeResource {
public:
    ALuint bufferId = 0;
    // Interleaved samples, frames x channels.
    int sampleCount = 0;
    int sampleRate = 0;
    ALenum format = 0;
    std::vector<std::int16_t> samples;
    // Set, with no warning, when the file was refused for passing the caller's
    // allowance; the caller, who set it, names the cause.
    bool pastAllowance = false;
    // Then the samples its header declares, or 0 when the header gave no
    // length to go by and the decode stopped as it passed the allowance.
    long long neededSamples = 0;

    // The most samples a decoded file may hold: ten minutes of 48 kHz stereo.
    // Longer files are refused, so no header can ask for gigabytes.
    static constexpr long long maxSamples = 10LL * 60 * 48000 * 2;
    // What one decoded sample takes, in memory and again in OpenAL's copy.
    static constexpr std::size_t bytesPerSample = sizeof(std::int16_t);
    // The copies of each sample a buffer holds: its own and OpenAL's.
    static constexpr std::size_t copiesHeld = 2;

    // A null file gives an empty buffer; so does a file that cannot be decoded or
    // is too long, with a warning. Files of more than two channels keep their first two.
    // A caller holding its sounds to a budget allows fewer samples: a file whose
    // header declares more is not decoded, and a decode that passes them stops.
    explicit OpenAL_Buffer(const char* file, long long allowedSamples = maxSamples);
    OpenAL_Buffer(const OpenAL_Buffer&) = delete;
    OpenAL_Buffer& operator=(const OpenAL_Buffer&) = delete;
    ~OpenAL_Buffer() override;

    // The decoded samples and the copy OpenAL made of them.
    std::uint64_t heldBytes() const;

private:
    // Samples read from the decoder at a time.
    static constexpr long long decodeChunkSamples = 1 << 16;

    // Fills the fields from the file; false, with a warning, when it cannot be played.
    bool decode(const char* file, long long allowedSamples);
};
