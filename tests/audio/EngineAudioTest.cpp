/*
 * Checks that engine start-up reads the gains in data/config.json into the master and per-category
 * gains, and that the engine can start, play a simple sound and a stream, and shut down again.
 * Each test holds an XServerTurn, a scratch directory and a log capture for its whole run.
 * Shutdown must leave the device globals cleared, whether a device was opened or not.
 */
#include "SoundFile.h"
#include "SourceQueries.h"

#include "LogCapture.h"
#include "ScratchDir.h"
#include "XServerTurn.h"

#include "audio/NodeOpenAL.h"
#include "audio/OpenAL_SoundSimple.h"
#include "audio/OpenAL_SoundStream.h"
#include "audio/OpenAL_Source.h"
#include "app/Engine.h"

#include <AL/al.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Starts the engine, plays a simple sound and a stream for a few steps, deletes
// them and shuts the engine down.
void startPlayAndShutDown(const ScratchDir& dir) {
    dir.write("data/config.json", R"({"resolution": {"x": 320, "y": 240}})");
    writeSoundFile("ramp.wav", 1, 44100, ramp(20000));
    orva::initialize();

    // The stream plays the same 20000-sample file in chunks of 4410 samples, using four buffers.
    auto* simple = new OpenAL_SoundSimple("ramp.wav", false, true, "sfx");
    auto* stream = new OpenAL_SoundStream("ramp.wav", false, 4410, 4, "music");
    simple->play(false);
    stream->play(true);
    for (int i = 0; i < 5; ++i) {
        simple->update(nullptr);
        stream->update(nullptr);
    }
    stream->pause();
    stream->play(true);
    delete stream;
    simple->decrementAndDelete();

    // Both sounds are gone before the engine shuts down, so destruct can close the device.
    orva::destruct();
    EXPECT_FALSE(orva::audioDeviceOpen);
    EXPECT_EQ(orva::audioDevice, nullptr);
    EXPECT_EQ(orva::audioContext, nullptr);
}

} // namespace

TEST(EngineAudioTest, StartUpAppliesTheConfiguredGains) {
    XServerTurn turn;
    ScratchDir dir;
    LogCapture log;
    dir.write("data/config.json",
              R"({"resolution": {"x": 320, "y": 240}, "gain": {"master": 0.5, "music": 0.5, "ambient": 0.2}})");
    orva::initialize();

    EXPECT_EQ(OpenAL_Sound::masterGain, 0.5f);
    // Categories the configuration leaves out keep a gain of 1.0.
    const std::map<std::string, float> expected = {
        {"ambient", 0.2f}, {"music", 0.5f}, {"other", 1.0f}, {"sfx", 1.0f}, {"voice", 1.0f}};
    EXPECT_EQ(OpenAL_Sound::categoryGain, expected);

    writeSoundFile("ramp.wav", 1, 44100, ramp(100));
    {
        OpenAL_SoundSimple music("ramp.wav", false, false, "music");
        OpenAL_SoundSimple sfx("ramp.wav", false, false, "sfx");
        music.play(false);
        sfx.play(false);
        // A source's gain is the master gain times its category's gain: 0.5 × 0.5 = 0.25 for music
        // and 0.5 × 1.0 = 0.5 for sfx.
        EXPECT_FLOAT_EQ(sourceGain(music), 0.25f);
        EXPECT_FLOAT_EQ(sourceGain(sfx), 0.5f);
    }
    orva::destruct();
}

TEST(EngineAudioTest, TheEngineStartsPlaysAndShutsDown) {
    XServerTurn turn;
    ScratchDir dir;
    LogCapture log;
    startPlayAndShutDown(dir);
    EXPECT_TRUE(log.texts(Log::Level::Warning).empty());
}

TEST(EngineAudioTest, TheEngineStartsPlaysAndShutsDownWithoutAnAudioDevice) {
    // This is set before the engine starts because OpenAL reads its driver list at its first call.
    // With no such driver it finds no device, and the only warning is the engine's own line.
    setenv("ALSOFT_DRIVERS", "none-such", 1);
    XServerTurn turn;
    ScratchDir dir;
    LogCapture log;
    startPlayAndShutDown(dir);
    EXPECT_EQ(log.texts(Log::Level::Warning),
              std::vector<std::string>{"No sound device could be opened; the game runs silently."});
}
