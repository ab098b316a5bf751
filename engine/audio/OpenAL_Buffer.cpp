#include "audio/OpenAL_Buffer.h"

#include "core/Log.h"

#include <cstddef>
#include <limits>
#include <sndfile.h>
#include <string>
#include <utility>

OpenAL_Buffer::OpenAL_Buffer(const char* file) : NodeResource(true) {
    alGenBuffers(1, &bufferId);
    if (file == nullptr) {
        return;
    }
    if (decode(file)) {
        alBufferData(bufferId, format, samples.data(), sampleCount * 2, sampleRate);
    }
}

OpenAL_Buffer::~OpenAL_Buffer() {
    alDeleteBuffers(1, &bufferId);
}

bool OpenAL_Buffer::decode(const char* file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file, SFM_READ, &info);
    if (sound == nullptr) {
        Log::warn("Sound file \"" + std::string(file) + "\" could not be decoded: " + sf_strerror(nullptr));
        return false;
    }
    // OpenAL plays mono or stereo: wider files keep their first two channels
    // (front left and right in the usual layouts) rather than play as garbled mono.
    const int keptChannels = info.channels < 2 ? 1 : 2;
    // The upload's size in bytes must fit an int.
    if (info.frames > std::numeric_limits<int>::max() / 2 / keptChannels) {
        sf_close(sound);
        Log::warn("Sound file \"" + std::string(file) + "\" is too long to play.");
        return false;
    }
    sampleRate = info.samplerate;
    format = keptChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;

    std::vector<std::int16_t> interleaved(static_cast<std::size_t>(info.frames) * info.channels);
    // A short read leaves the rest silent.
    sf_read_short(sound, interleaved.data(), static_cast<sf_count_t>(interleaved.size()));
    sf_close(sound);

    if (info.channels == keptChannels) {
        samples = std::move(interleaved);
    } else {
        samples.resize(static_cast<std::size_t>(info.frames) * keptChannels);
        for (sf_count_t frame = 0; frame < info.frames; ++frame) {
            for (int channel = 0; channel < keptChannels; ++channel) {
                samples[frame * keptChannels + channel] = interleaved[frame * info.channels + channel];
            }
        }
    }
    sampleCount = static_cast<int>(samples.size());
    return true;
}
