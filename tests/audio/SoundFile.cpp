/*
 * Writes test sound files with libsndfile and builds ramp sequences whose values name their own
 * positions.
 */
#include "SoundFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

void writeSoundFile(const std::string& path, int channels, int sampleRate, const std::vector<std::int16_t>& samples) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // sf_write_short counts single samples rather than frames, so a stereo vector holds both
    // channels interleaved.
    EXPECT_EQ(sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size())),
              static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

std::vector<std::int16_t> ramp(int count) {
    std::vector<std::int16_t> samples(count);
    for (int i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(i + 1);
    }
    return samples;
}
