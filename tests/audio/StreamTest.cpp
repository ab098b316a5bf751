/*
 * Scripts streamed playback step by step and compares the rendered mix with expected runs of ramp
 * samples. A stream splits its file into chunks of samplesPerChunk samples and keeps numBuffers
 * OpenAL buffers queued as a ring. It refills the played buffers only when update runs, so
 * rendering past the queued chunks runs into silence until the next update. The cases cover chunk
 * arithmetic, looping, pause, rewind, stereo frame alignment, the reported position and degenerate
 * input.
 */
#include "LoopbackDevice.h"
#include "Playback.h"
#include "SoundFile.h"
#include "SourceQueries.h"

#include "ScratchDir.h"

#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_SoundStream.h"
#include "audio/OpenAL_Source.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// The steps a script can take. Render appends that many mixed frames to the heard mix.
enum class Do { Play, PlayLooping, Pause, Update, Render };

struct Action {
    Do what;
    int frames = 0; // Render only
};

namespace act {
// Shorthands that keep each case's script on one readable line.
Action play() { return {Do::Play}; }
Action playLooping() { return {Do::PlayLooping}; }
Action pause() { return {Do::Pause}; }
Action update() { return {Do::Update}; }
Action render(int frames) { return {Do::Render, frames}; }
} // namespace act

} // namespace

// Mono ramp files streamed into a mono loopback device, one rendered frame per sample.
TEST(StreamTest, ChunksPlayInOrderThroughTheRing) {
    struct Case {
        const char* name;
        int fileSamples;
        int samplesPerChunk;
        int numBuffers;
        std::vector<Action> script;
        int queuedByFirstPlay;
        std::vector<Heard> heard;
        ALint finalState;
    };
    // 250 samples in chunks of 100 give 100, 100 and 50, and play queues all three. 300 samples
    // give three full chunks plus an empty fourth, so 4 are queued. Looping over 2 buffers, each
    // update refills what was just played, so chunk 0 follows the 50-sample remainder. In the
    // underrun case, 250 frames drain both 100-sample buffers and leave 50 frames of silence until
    // update requeues from sample 200.
    const std::vector<Case> cases = {
        {"fewer chunks than buffers: two full chunks and a remainder",
         250, 100, 4,
         {act::play(), act::render(300), act::update(), act::render(100), act::update()},
         3, {{0, 250}, {-1, 150}}, AL_STOPPED},
        {"an exact multiple of the chunk size ends with an empty chunk",
         300, 100, 4,
         {act::play(), act::render(400), act::update()},
         4, {{0, 300}, {-1, 100}}, AL_STOPPED},
        {"looping wraps from the remainder to chunk 0",
         250, 100, 2,
         {act::playLooping(), act::render(100), act::update(), act::render(100), act::update(), act::render(150), act::update(), act::render(150), act::update()},
         2, {{0, 250}, {0, 250}}, AL_PLAYING},
        {"a non-looping end stays ended until play starts again from chunk 0",
         250, 100, 2,
         {act::play(), act::render(100), act::update(), act::render(100), act::update(), act::render(100), act::update(), act::render(100), act::update(),
          act::play(), act::render(100)},
         2, {{0, 250}, {-1, 150}, {0, 100}}, AL_PLAYING},
        {"pause and resume neither rewind nor skip",
         1000, 100, 2,
         {act::play(), act::render(150), act::pause(), act::update(), act::render(100), act::play(), act::update(), act::render(100), act::update(), act::render(100)},
         2, {{0, 150}, {-1, 100}, {150, 200}}, AL_PLAYING},
        {"play while playing rewinds",
         1000, 100, 2,
         {act::play(), act::render(150), act::play(), act::render(100)},
         2, {{0, 150}, {0, 100}}, AL_PLAYING},
        {"an underrun is followed by an update that requeues and plays on",
         1000, 100, 2,
         {act::playLooping(), act::render(250), act::update(), act::render(150)},
         2, {{0, 200}, {-1, 50}, {200, 150}}, AL_PLAYING},
        {"an underrun at a non-looping end still plays the last chunk",
         350, 100, 3,
         {act::play(), act::render(400), act::update(), act::render(100), act::update()},
         3, {{0, 300}, {-1, 100}, {300, 50}, {-1, 50}}, AL_STOPPED},
        {"a chunk size of 0 plays the whole file as one chunk",
         250, 0, 2,
         {act::play(), act::render(300), act::update()},
         1, {{0, 250}, {-1, 50}}, AL_STOPPED},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is rewritten with this case's length before the stream opens it.
        writeSoundFile("ramp.wav", 1, 44100, ramp(c.fileSamples));
        // A fresh device for each case, declared before the stream so the stream is destroyed
        // first.
        LoopbackDevice device;
        OpenAL_SoundStream stream("ramp.wav", false, c.samplesPerChunk, c.numBuffers, "music");

        std::vector<float> mix;
        bool played = false;
        for (const Action& action : c.script) {
            switch (action.what) {
            case Do::Play:
            case Do::PlayLooping:
                stream.play(action.what == Do::PlayLooping);
                // Only the first play is checked, because later plays depend on what the script
                // did before them.
                if (!played) {
                    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), c.queuedByFirstPlay);
                    played = true;
                }
                break;
            case Do::Pause:
                stream.pause();
                break;
            case Do::Update:
                stream.update(nullptr);
                break;
            case Do::Render: {
                const std::vector<float> more = device.render(action.frames);
                mix.insert(mix.end(), more.begin(), more.end());
                break;
            }
            }
        }
        EXPECT_EQ(stretches(mix), c.heard);
        // This reads OpenAL's own state rather than the wrapper's copy, which only update
        // refreshes.
        EXPECT_EQ(sourceInt(stream, AL_SOURCE_STATE), c.finalState);
    }
}

TEST(StreamTest, StereoChunksHoldWholeFrames) {
    struct Case {
        const char* name;
        int samplesPerChunk;
        int roundedTo;
        int numChunks;
    };
    // An odd count would split a frame, which OpenAL refuses to upload.
    const std::vector<Case> cases = {
        {"an odd size rounds up", 5, 6, 3},
        {"the largest int rounds down", std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 1, 0},
    };
    ScratchDir dir;
    // Left and right both carry the ramp of frame numbers.
    std::vector<std::int16_t> samples;
    // Each frame carries the same ramp value in both channels, so 10 frames make 20 samples.
    for (std::int16_t value : ramp(10)) {
        samples.push_back(value);
        samples.push_back(value);
    }
    writeSoundFile("stereo.wav", 2, 44100, samples);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackDevice device(2);
        OpenAL_SoundStream stream("stereo.wav", false, c.samplesPerChunk, 4, "music");
        // samplesPerChunk counts samples, so with 2 channels it must be even. 5 rounds up to 6,
        // which is 3 frames, but INT_MAX rounds down because rounding up would overflow an int.
        EXPECT_EQ(stream.samplesPerChunk, c.roundedTo);
        // The expected counts match whole chunks of the 20 samples: 20 / 6 = 3, and 0 for the huge
        // size, which leaves the whole file past the last full chunk.
        EXPECT_EQ(stream.numChunks, c.numChunks);

        stream.play(false);
        const std::vector<float> mix = device.render(12);
        // The left channel should hold 10 frames of ramp, then 2 frames of silence.
        const std::vector<Heard> expected = {{0, 10}, {-1, 2}};
        EXPECT_EQ(stretches(leftChannel(mix)), expected);
        for (std::size_t i = 0; i < mix.size(); i += 2) {
            // Equal channels in every frame show that no chunk boundary split a frame.
            EXPECT_EQ(mix[i], mix[i + 1]) << "frame " << i / 2;
        }
    }
}

TEST(StreamTest, CurrentSampleCountsConsumedChunksAndThePlaceInTheQueue) {
    ScratchDir dir;
    writeSoundFile("ramp.wav", 1, 44100, ramp(1000));
    LoopbackDevice device;
    OpenAL_SoundStream stream("ramp.wav", false, 100, 2, "music");
    EXPECT_EQ(stream.getCurrentSample(), -1); // not started

    stream.play(true);
    device.render(150);
    stream.update(nullptr);
    // currentSample counts only consumed chunks, which is 100 after 150 frames. getCurrentSample
    // adds the offset into the queue: 100 + 50 = 150.
    EXPECT_EQ(stream.currentSample, 100);
    EXPECT_EQ(stream.getCurrentSample(), 150);

    stream.pause();
    EXPECT_EQ(stream.getCurrentSample(), 150);
    stream.stop();
    // stop rewinds to chunk 0, ends streaming and unqueues the ring, and the position reads -1
    // again.
    EXPECT_EQ(stream.currentSample, 0);
    EXPECT_EQ(stream.nextChunk, 0);
    EXPECT_FALSE(stream.streaming);
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(stream.getCurrentSample(), -1);
}

TEST(StreamTest, PauseChangesOnlyAPlayingStream) {
    ScratchDir dir;
    writeSoundFile("ramp.wav", 1, 44100, ramp(1000));
    LoopbackDevice device;
    OpenAL_SoundStream stream("ramp.wav", false, 100, 2, "music");

    stream.pause();
    // Pausing a stopped stream leaves both the wrapper's state and OpenAL's unchanged.
    EXPECT_EQ(stream.source->state, AL_STOPPED);
    EXPECT_NE(sourceInt(stream, AL_SOURCE_STATE), AL_PAUSED);

    stream.play(true);
    stream.pause();
    EXPECT_EQ(stream.source->state, AL_PAUSED);
    EXPECT_EQ(sourceInt(stream, AL_SOURCE_STATE), AL_PAUSED);
    // Pausing also stops refilling and clears looping.
    EXPECT_FALSE(stream.source->looping);
    EXPECT_FALSE(stream.streaming);
}

// Streams that have nothing to play: they construct, play, update and answer
// without failing, and ask OpenAL for nothing it refuses.
TEST(StreamTest, EmptyAndDegenerateStreamsStaySilent) {
    struct Case {
        const char* name;
        const char* file;
        int samplesPerChunk;
        int numBuffers;
    };
    const std::vector<Case> cases = {
        {"a missing file", "missing.wav", 100, 4},
        {"an empty file", "nothing.ogg", 100, 4},
        {"a file that is not a sound", "notes.wav", 100, 4},
        {"a file without samples", "empty.wav", 100, 4},
        {"a file without samples and a chunk size of 0", "empty.wav", 0, 4},
        {"no buffers", "ramp.wav", 100, 0},
        {"negative sizes", "ramp.wav", -5, -2},
    };
    // missing.wav is never written. The others are an empty WAV, a 300-sample ramp, a zero-byte
    // .ogg and a text file named .wav.
    ScratchDir dir;
    writeSoundFile("empty.wav", 1, 44100, {});
    writeSoundFile("ramp.wav", 1, 44100, ramp(300));
    dir.write("nothing.ogg", "");
    dir.write("notes.wav", "These are not sounds.\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackDevice device;
        OpenAL_SoundStream stream(c.file, false, c.samplesPerChunk, c.numBuffers, "music");
        // Clears any error left from construction, so the checks below see only errors raised by
        // play and update.
        alGetError();
        // Each stream is played twice, first plain and then looping, with a stop in between.
        for (bool loop : {false, true}) {
            stream.play(loop);
            EXPECT_EQ(alGetError(), AL_NO_ERROR);
            EXPECT_EQ(stretches(device.render(50)), std::vector<Heard>({{-1, 50}}));
            stream.update(nullptr);
            // A second update, with nothing played since the first, must raise no error either.
            stream.update(nullptr);
            EXPECT_EQ(alGetError(), AL_NO_ERROR);
            // The position must lie between -1, meaning not playing, and the decoded sample count,
            // whatever the file held.
            const int place = stream.getCurrentSample();
            EXPECT_GE(place, -1);
            EXPECT_LE(place, stream.source->buffer->sampleCount);
            stream.stop();
            EXPECT_EQ(stream.getCurrentSample(), -1);
        }
    }
}
