#include "audio/OpenAL_Buffer.h"

#include "core/FileUtils.h"
#include "core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <sndfile.h>
#include <string>
#include <unistd.h>

namespace {

// The checked descriptor, read for libsndfile through its virtual I/O so that
// a failed read keeps the system's error number: libsndfile keeps none, and
// would name a format it could not recognise, or end the sound early.
struct SoundInput {
    int descriptor;
    sf_count_t size;
    // The error of the first read that failed; then nothing more is read.
    int error = 0;
};

sf_count_t inputLength(void* user) {
    return static_cast<SoundInput*>(user)->size;
}

sf_count_t inputSeek(sf_count_t offset, int whence, void* user) {
    return ::lseek(static_cast<SoundInput*>(user)->descriptor, static_cast<off_t>(offset), whence);
}

sf_count_t inputRead(void* into, sf_count_t count, void* user) {
    SoundInput& input = *static_cast<SoundInput*>(user);
    sf_count_t got = 0;
    while (input.error == 0 && got < count) {
        const ssize_t n =
            ::read(input.descriptor, static_cast<char*>(into) + got, static_cast<std::size_t>(count - got));
        if (n > 0) {
            got += n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            input.error = errno;
        }
    }
    return got;
}

sf_count_t inputTell(void* user) {
    return ::lseek(static_cast<SoundInput*>(user)->descriptor, 0, SEEK_CUR);
}

std::string unread(const char* file, int error) {
    return orva::withAdviceFor("Sound file \"" + std::string(file) + "\" " + orva::couldNotRead(error), error);
}

} // namespace

OpenAL_Buffer::OpenAL_Buffer(const char* file, long long allowedSamples) : NodeResource(true) {
    alGenBuffers(1, &bufferId);
    if (file == nullptr) {
        return;
    }
    if (decode(file, allowedSamples)) {
        alBufferData(bufferId, format, samples.data(), static_cast<ALsizei>(sampleCount * bytesPerSample), sampleRate);
    }
}

OpenAL_Buffer::~OpenAL_Buffer() {
    alDeleteBuffers(1, &bufferId);
}

std::uint64_t OpenAL_Buffer::heldBytes() const {
    return (samples.capacity() + static_cast<std::uint64_t>(sampleCount)) * bytesPerSample;
}

bool OpenAL_Buffer::decode(const char* file, long long allowedSamples) {
    // Checked on the descriptor the decoder is given, so a pipe, a device or a
    // file of gigabytes is refused before the decoder reads (or waits on) it.
    orva::CheckedFile checked(file, orva::soundFile);
    if (!checked.ok()) {
        const std::string problem = checked.opened() ? "File \"" + std::string(file) + "\" " + checked.problem()
                                                     : "Sound file \"" + std::string(file) +
                                                           "\" could not be decoded: " + checked.problem();
        Log::warn(orva::withAdviceFor(problem, checked.errorNumber()));
        return false;
    }
    SF_INFO info{};
    SoundInput input{checked.fd(), static_cast<sf_count_t>(checked.size())};
    SF_VIRTUAL_IO io{inputLength, inputSeek, inputRead, nullptr, inputTell};
    // The decoder never closes the descriptor; it closes with checked.
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &input);
    if (sound == nullptr || input.error != 0) {
        if (sound != nullptr) {
            sf_close(sound);
        }
        Log::warn(input.error != 0 ? unread(file, input.error)
                                   : "Sound file \"" + std::string(file) + "\" could not be decoded: " +
                                         sf_strerror(nullptr));
        return false;
    }
    // OpenAL plays mono or stereo: wider files keep their first two channels
    // (front left and right in the usual layouts) rather than play as garbled mono.
    const int fileChannels = info.channels;
    const int keptChannels = fileChannels < 2 ? 1 : 2;

    // A header within the file's bound is taken at its word for the caller's
    // allowance, so a file that would pass it is refused before it decodes.
    // Otherwise the length is only a hint: a file may lie about it, and a cut
    // Ogg stream has none. Decode until the decoder stops and keep what it gave.
    const long long limit = std::min(allowedSamples, maxSamples);
    const sf_count_t declared = info.frames > 0 && info.frames <= maxSamples / keptChannels
                                    ? info.frames * keptChannels
                                    : 0;
    if (declared > limit) {
        sf_close(sound);
        pastAllowance = true;
        neededSamples = declared;
        return false;
    }
    samples.reserve(static_cast<std::size_t>(declared));
    const sf_count_t chunkFrames = std::max<sf_count_t>(1, decodeChunkSamples / fileChannels);
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(chunkFrames * fileChannels));
    bool passed = false;
    sf_count_t read = 0;
    while ((read = sf_readf_short(sound, chunk.data(), chunkFrames)) > 0) {
        if (static_cast<sf_count_t>(samples.size()) + read * keptChannels > limit) {
            passed = true;
            break;
        }
        if (fileChannels == keptChannels) {
            samples.insert(samples.end(), chunk.data(), chunk.data() + read * fileChannels);
            continue;
        }
        for (sf_count_t frame = 0; frame < read; ++frame) {
            const std::int16_t* first = chunk.data() + frame * fileChannels;
            samples.insert(samples.end(), first, first + keptChannels);
        }
    }
    sf_close(sound);

    // A read that failed partway: the sound is refused, never played cut short.
    if (input.error != 0) {
        samples.clear();
        samples.shrink_to_fit();
        Log::warn(unread(file, input.error));
        return false;
    }
    if (passed) {
        samples.clear();
        samples.shrink_to_fit();
        if (allowedSamples < maxSamples) {
            pastAllowance = true;
            return false;
        }
        Log::warn("Sound file \"" + std::string(file) + "\" is too long to play: more than " +
                  std::to_string(maxSamples) + " samples (ten minutes of 48 kHz stereo).");
        return false;
    }
    samples.shrink_to_fit();
    sampleRate = info.samplerate;
    format = keptChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    sampleCount = static_cast<int>(samples.size());
    return true;
}
