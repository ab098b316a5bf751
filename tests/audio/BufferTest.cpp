#include "SoundFile.h"

#include "DecoderCalls.h"
#include "FailingOpen.h"
#include "FailingRead.h"
#include "LogCapture.h"
#include "ScratchDir.h"

#include "audio/OpenAL_Buffer.h"
#include "core/FileUtils.h"

#include <AL/al.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sndfile.h>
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

// The first kept channels of every frame.
std::vector<std::int16_t> keptChannels(const std::vector<std::int16_t>& samples, int channels, int kept) {
    std::vector<std::int16_t> result;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (static_cast<int>(i % channels) < kept) {
            result.push_back(samples[i]);
        }
    }
    return result;
}

// Lossless files decode exactly; lossy ones within a tenth of the sines' height.
void expectDecodedAs(const std::vector<std::int16_t>& actual, const std::vector<std::int16_t>& expected, bool lossy) {
    ASSERT_LE(actual.size(), expected.size());
    if (!lossy) {
        EXPECT_EQ(actual, std::vector<std::int16_t>(expected.begin(), expected.begin() + actual.size()));
        return;
    }
    int worst = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        worst = std::max(worst, std::abs(actual[i] - expected[i]));
    }
    EXPECT_LT(worst, 1000);
}

constexpr int flac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
constexpr int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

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

// Compressed files, including ones whose header gives a wrong length or none:
// what the decoder really delivers is kept, and nothing else.
TEST(BufferTest, DecodesCompressedFilesUntilTheDecoderStops) {
    struct Case {
        const char* name;
        int format;
        int channels;
        int frames;
        bool lossy;
        std::uint64_t claimedFrames; // 0: the header is left true
        double keptBytes;            // below 1: the file is cut short
    };
    const std::vector<Case> cases = {
        {"FLAC mono", flac, 1, 30000, false, 0, 1.0},
        {"FLAC with six channels keeps the first two", flac, 6, 20000, false, 0, 1.0},
        {"Ogg Vorbis mono", vorbis, 1, 88200, true, 0, 1.0},
        {"Ogg Vorbis stereo", vorbis, 2, 88200, true, 0, 1.0},
        {"FLAC claiming 500 million frames", flac, 1, 30000, false, 500000000, 1.0},
        {"FLAC with six channels claiming 500 million frames", flac, 6, 20000, false, 500000000, 1.0},
        {"Ogg Vorbis cut short, of unknown length", vorbis, 1, 352800, true, 0, 0.75},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::int16_t> written = sines(c.frames, c.channels);
        writeSoundFile("sound", c.channels, 44100, written, c.format);
        if (c.claimedFrames != 0) {
            setFlacLength("sound", c.claimedFrames);
        }
        if (c.keptBytes < 1.0) {
            cutFile("sound", c.keptBytes);
        }
        LogCapture log;
        const OpenAL_Buffer buffer("sound");

        EXPECT_TRUE(log.entries().empty());
        const int kept = c.channels < 2 ? 1 : 2;
        const int whole = c.frames * kept;
        if (c.keptBytes < 1.0) {
            EXPECT_GT(buffer.sampleCount, whole * 2 / 5);
            EXPECT_LT(buffer.sampleCount, whole);
        } else {
            EXPECT_EQ(buffer.sampleCount, whole);
        }
        EXPECT_EQ(buffer.sampleCount, static_cast<int>(buffer.samples.size()));
        expectDecodedAs(buffer.samples, keptChannels(written, c.channels, kept), c.lossy);
        EXPECT_EQ(buffer.format, kept == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
        EXPECT_EQ(buffer.sampleRate, 44100);
        EXPECT_EQ(bufferInt(buffer, AL_SIZE), buffer.sampleCount * 2);
    }
}

TEST(BufferTest, FilesLongerThanTheCapAreRefusedWithAWarning) {
    ScratchDir dir;
    writeLongSilence("long.wav", static_cast<std::uint32_t>(OpenAL_Buffer::maxSamples + 1));
    LogCapture log;
    const OpenAL_Buffer buffer("long.wav");

    EXPECT_EQ(log.texts(Log::Level::Warning),
              std::vector<std::string>{
                  "Sound file \"long.wav\" is too long to play: more than 57600000 samples (ten minutes of 48 kHz stereo)."});
    EXPECT_EQ(buffer.sampleCount, 0);
    EXPECT_TRUE(buffer.samples.empty());
    EXPECT_EQ(buffer.samples.capacity(), 0u);
    EXPECT_EQ(bufferInt(buffer, AL_SIZE), 0);
}

// A caller that holds its sounds to a budget allows a buffer fewer samples:
// a header within a file's bound is taken at its word, so a file that would
// pass the allowance is not decoded at all; one whose header says nothing
// true stops as it passes. The caller names the cause, so nothing is logged.
TEST(BufferTest, AFileIsDecodedOnlyWithinTheAllowanceItsCallerGives) {
    ScratchDir dir;
    writeSoundFile("short.wav", 1, 44100, ramp(1000));
    writeSoundFile("wide.flac", 6, 44100, sines(2000, 6), flac);
    writeSoundFile("liar.flac", 1, 44100, sines(300000, 1), flac);
    setFlacLength("liar.flac", 500000000);
    const struct {
        const char* what;
        const char* file;
        long long allowed;
        int sampleCount;          // 0: refused for the allowance
        long long neededSamples;  // when refused
        long long mostFramesDecoded;
    } cases[] = {
        {"exactly the allowance", "short.wav", 1000, 1000, 0, 1000},
        {"one sample past it", "short.wav", 999, 0, 1000, 0},
        {"six channels, of which the two kept count", "wide.flac", 4000, 4000, 0, 2000},
        {"and one sample past that", "wide.flac", 3999, 0, 4000, 0},
        {"a header claiming more than a file may hold", "liar.flac", 100000, 0, 0, 150000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const long long framesBefore = decoderCalls::framesDecoded();
        const OpenAL_Buffer buffer(c.file, c.allowed);

        EXPECT_LE(decoderCalls::framesDecoded() - framesBefore, c.mostFramesDecoded);
        EXPECT_TRUE(log.entries().empty());
        EXPECT_EQ(buffer.sampleCount, c.sampleCount);
        EXPECT_EQ(bufferInt(buffer, AL_SIZE), c.sampleCount * 2);
        EXPECT_EQ(buffer.pastAllowance, c.sampleCount == 0);
        EXPECT_EQ(buffer.neededSamples, c.neededSamples);
        if (c.sampleCount == 0) {
            EXPECT_EQ(buffer.samples.capacity(), 0u);
        }
    }
}

TEST(BufferTest, FilesThatCannotBeDecodedOrReadGiveEmptyBuffersAndAWarning) {
    ScratchDir dir;
    dir.write("notes.wav", "These are not sounds.\n");
    dir.write("nothing.ogg", "");
    dir.write("opened-last.wav", "These are not sounds.\n");
    writeSoundFile("good.wav", 2, 44100, sines(44100, 2));
    writeSoundFile("good.flac", 2, 44100, sines(44100, 2), flac);
    writeSoundFile("good.ogg", 2, 44100, sines(44100, 2), vorbis);
    // A disk that fails is named with its own advice, never the decoder's
    // guess at the format, and a sound it cuts short is not played.
    const auto diskFailed = [](const std::string& file) {
        return "Sound file \"" + file + "\" could not be read (Input/output error). " + orva::adviceFor(EIO);
    };
    const struct {
        const char* file;
        int openFails = 0;    // the error the open fails with, before the system is asked
        std::string warning = ""; // the whole warning, where the case names it
        int readFails = 0;    // the error its reads fail with, as the disk's would
        bool partway = false; // from the middle of the file on, not from its first byte
    } cases[] = {
        {"missing.wav"},
        {"notes.wav"},
        {"nothing.ogg"},
        // Whatever the file holds, the process has no descriptor left: the file is not to blame.
        {"opened-last.wav", EMFILE,
         "Sound file \"opened-last.wav\" could not be decoded: could not be opened for reading (Too many open "
         "files). " +
             orva::adviceFor(EMFILE)},
        {"good.wav", 0, diskFailed("good.wav"), EIO},
        {"good.wav", 0, diskFailed("good.wav"), EIO, true},
        {"good.flac", 0, diskFailed("good.flac"), EIO, true},
        {"good.ogg", 0, diskFailed("good.ogg"), EIO, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.partway ? ", failing halfway" : ""));
        LogCapture log;
        const FailingOpen failing(c.openFails != 0 ? c.file : "", c.openFails);
        const std::uint64_t from = c.partway ? std::filesystem::file_size(c.file) / 2 : 0;
        const FailingRead unread(c.readFails != 0 ? c.file : "", c.readFails, from);
        const OpenAL_Buffer buffer(c.file);

        EXPECT_EQ(buffer.sampleCount, 0);
        EXPECT_TRUE(buffer.samples.empty());
        EXPECT_EQ(bufferInt(buffer, AL_SIZE), 0);
        const std::vector<std::string> warnings = log.texts(Log::Level::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        if (!c.warning.empty()) {
            EXPECT_EQ(warnings[0], c.warning);
            continue;
        }
        const std::string prefix = "Sound file \"" + std::string(c.file) + "\" could not be decoded: ";
        EXPECT_EQ(warnings[0].rfind(prefix, 0), 0u) << warnings[0];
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
