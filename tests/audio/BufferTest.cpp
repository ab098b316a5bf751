#include "SoundFile.h"

#include "LogCapture.h"
#include "ScratchDir.h"

#include "audio/OpenAL_Buffer.h"

#include <AL/al.h>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

ALint bufferInt(const OpenAL_Buffer& buffer, ALenum parameter) {
    ALint value = -12345;
    alGetBufferi(buffer.bufferId, parameter, &value);
    return value;
}

// Frame f, channel c holds f * 8 + c + 1, so every sample is told apart.
std::vector<std::int16_t> numberedFrames(int frames, int channels) {
    std::vector<std::int16_t> samples;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            samples.push_back(static_cast<std::int16_t>(f * 8 + c + 1));
        }
    }
    return samples;
}

} // namespace

TEST(BufferTest, DecodesWholeFilesAsMonoOrStereo) {
    struct Case {
        const char* name;
        int channels;
        int sampleRate;
        int frames;
        ALenum format;
        int keptChannels;
    };
    const std::vector<Case> cases = {
        {"mono", 1, 44100, 1000, AL_FORMAT_MONO16, 1},
        {"stereo", 2, 22050, 777, AL_FORMAT_STEREO16, 2},
        {"three channels keep the first two", 3, 48000, 500, AL_FORMAT_STEREO16, 2},
        {"six channels keep the first two", 6, 44100, 300, AL_FORMAT_STEREO16, 2},
        {"no frames at all", 2, 44100, 0, AL_FORMAT_STEREO16, 2},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSoundFile("sound.wav", c.channels, c.sampleRate, numberedFrames(c.frames, c.channels));
        LogCapture log;
        const OpenAL_Buffer buffer("sound.wav");

        EXPECT_EQ(buffer.sampleCount, c.frames * c.keptChannels);
        EXPECT_EQ(buffer.sampleRate, c.sampleRate);
        EXPECT_EQ(buffer.format, c.format);
        EXPECT_EQ(buffer.samples, numberedFrames(c.frames, c.keptChannels));
        EXPECT_TRUE(log.entries().empty());

        EXPECT_NE(buffer.bufferId, 0u);
        EXPECT_EQ(bufferInt(buffer, AL_SIZE), c.frames * c.keptChannels * 2);
        EXPECT_EQ(bufferInt(buffer, AL_CHANNELS), c.keptChannels);
        EXPECT_EQ(bufferInt(buffer, AL_BITS), 16);
        EXPECT_EQ(bufferInt(buffer, AL_FREQUENCY), c.sampleRate);
    }
}

TEST(BufferTest, FilesThatCannotBeDecodedGiveEmptyBuffersAndAWarning) {
    ScratchDir dir;
    dir.write("notes.wav", "These are not sounds.\n");
    dir.write("nothing.ogg", "");
    for (const char* file : {"missing.wav", "notes.wav", "nothing.ogg"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        const OpenAL_Buffer buffer(file);

        EXPECT_EQ(buffer.sampleCount, 0);
        EXPECT_TRUE(buffer.samples.empty());
        EXPECT_EQ(bufferInt(buffer, AL_SIZE), 0);
        const std::vector<std::string> warnings = log.texts(Log::Level::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("Sound file \"" + std::string(file) + "\" could not be decoded: ", 0), 0u)
            << warnings[0];
    }
}

TEST(BufferTest, NoFileGivesAnEmptyBufferQuietly) {
    LogCapture log;
    const OpenAL_Buffer buffer(nullptr);
    EXPECT_NE(buffer.bufferId, 0u);
    EXPECT_EQ(buffer.sampleCount, 0);
    EXPECT_EQ(buffer.sampleRate, 0);
    EXPECT_EQ(buffer.format, 0);
    EXPECT_TRUE(buffer.samples.empty());
    EXPECT_EQ(bufferInt(buffer, AL_SIZE), 0);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(buffer.autoRelease);
}
