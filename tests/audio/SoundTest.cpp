/*
 * Plays simple and streamed sounds into a loopback device and checks both what OpenAL reports for
 * their sources and what the mix contains. Every test loads a 300-sample mono ramp, so rendered
 * values name the file samples heard, and a gain shows up as a scaled ramp. The source gain
 * combines the sound's own gain, the static master gain and the static category table, and it is
 * applied only when play is called.
 */
#include "LoopbackDevice.h"
#include "Playback.h"
#include "SoundFile.h"
#include "SourceQueries.h"

#include "ScratchDir.h"

#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_SoundSimple.h"
#include "audio/OpenAL_SoundStream.h"
#include "audio/OpenAL_Source.h"
#include "core/Transform.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Three-float counterpart of sourceInt. A component OpenAL leaves unset keeps -12345.
std::vector<ALfloat> sourcePosition(const OpenAL_Sound& sound) {
    std::vector<ALfloat> value(3, -12345.0f);
    alGetSource3f(sound.source->sourceId, AL_POSITION, &value[0], &value[1], &value[2]);
    return value;
}

class SoundTest : public testing::Test {
protected:
    ScratchDir dir;

    void SetUp() override { writeSoundFile("ramp.wav", 1, 44100, ramp(300)); }
};

} // namespace

TEST_F(SoundTest, PlayGivesTheSourceItsGainTimesMasterTimesCategory) {
    struct Case {
        const char* name;
        bool stream;
        float gain;
        float master;
        std::map<std::string, float> categories;
        const char* category;
        float effective;
    };
    // The expected gain is gain × master × category, so music gives 1 × 0.5 × 0.5 = 0.25. sfx has
    // no entry set here yet comes out at 1 × 0.5 = 0.5, so initCategoryGains gives it 1.
    const std::vector<Case> cases = {
        {"music under master and music gains", false, 1.0f, 0.5f, {{"music", 0.5f}}, "music", 0.25f},
        {"sfx under the master gain only", false, 1.0f, 0.5f, {{"music", 0.5f}}, "sfx", 0.5f},
        {"the sound's own gain", false, 0.5f, 1.0f, {{"voice", 0.5f}}, "voice", 0.25f},
        {"a category of the game's own", false, 1.0f, 0.5f, {{"ambient", 0.25f}}, "ambient", 0.125f},
        {"a stream", true, 0.5f, 0.5f, {{"music", 0.5f}}, "music", 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAL_Sound::masterGain = c.master;
        // Both gains are statics shared by every sound, so each case resets the table before it
        // sets its own entries.
        OpenAL_Sound::categoryGain = OpenAL_Sound::initCategoryGains();
        for (const auto& [name, value] : c.categories) {
            OpenAL_Sound::categoryGain[name] = value;
        }
        // Declared before the sound, so at the end of each iteration the sound is destroyed first.
        LoopbackDevice device;
        std::unique_ptr<OpenAL_Sound> sound;
        if (c.stream) {
            sound = std::make_unique<OpenAL_SoundStream>("ramp.wav", false, 100, 4, c.category);
        } else {
            sound = std::make_unique<OpenAL_SoundSimple>("ramp.wav", false, false, c.category);
        }
        sound->gain = c.gain;
        EXPECT_EQ(sourceGain(*sound), 1.0f); // nothing is applied before play

        sound->play(false);
        EXPECT_FLOAT_EQ(sourceGain(*sound), c.effective);
        const std::vector<float> mix = device.render(4);
        for (int i = 0; i < 4; ++i) {
            // Ramp sample i holds i + 1, so at gain 0.25 the fourth frame reads 4 × 0.25 = 1.0.
            EXPECT_NEAR(mix[i], (i + 1) * c.effective, 1e-4) << "sample " << i;
        }
    }
}

TEST_F(SoundTest, AnUnknownCategoryPlaysSilentUntilItGetsAGain) {
    LoopbackDevice device;
    OpenAL_SoundSimple sound("ramp.wav", false, false, "ambient");
    sound.play(false);
    // Playing a category missing from the table enters it at gain 0, so the sound starts silent.
    EXPECT_EQ(sourceGain(sound), 0.0f);
    ASSERT_EQ(OpenAL_Sound::categoryGain.count("ambient"), 1u);
    EXPECT_EQ(OpenAL_Sound::categoryGain["ambient"], 0.0f);
    EXPECT_EQ(stretches(device.render(10)), std::vector<Heard>({{-1, 10}}));

    OpenAL_Sound::categoryGain["ambient"] = 0.5f;
    // Changing the table does not reach a source that is already playing; the next play applies
    // it.
    EXPECT_EQ(sourceGain(sound), 0.0f);
    sound.play(false);
    EXPECT_EQ(sourceGain(sound), 0.5f);
}

TEST_F(SoundTest, ChangingTheGainWaitsForTheNextPlay) {
    LoopbackDevice device;
    OpenAL_SoundSimple sound("ramp.wav", false, false, "sfx");
    sound.play(false);
    sound.gain = 0.5f;
    OpenAL_Sound::masterGain = 0.5f;
    EXPECT_EQ(sourceGain(sound), 1.0f);
    sound.play(false);
    EXPECT_EQ(sourceGain(sound), 0.25f);
}

TEST_F(SoundTest, SimpleSoundPlaysPausesStopsAndLoops) {
    LoopbackDevice device;
    OpenAL_SoundSimple sound("ramp.wav", false, false, "sfx");
    EXPECT_FALSE(sound.autoRelease);
    EXPECT_EQ(sound.getCurrentSample(), -1);
    EXPECT_EQ(sourceInt(sound, AL_BUFFER), static_cast<ALint>(sound.source->buffer->bufferId));
    std::vector<float> mix;
    const auto hear = [&](int frames) {
        const std::vector<float> more = device.render(frames);
        mix.insert(mix.end(), more.begin(), more.end());
    };

    sound.play(false);
    EXPECT_EQ(sound.source->state, AL_PLAYING);
    hear(100);
    // update copies the state and play position from OpenAL into the sound. Without it,
    // currentSample keeps its old value.
    sound.update(nullptr);
    EXPECT_EQ(sound.currentSample, 100);
    EXPECT_EQ(sound.getCurrentSample(), 100);

    sound.pause();
    EXPECT_EQ(sound.source->state, AL_PAUSED);
    // While paused, the mix gets 50 frames of silence and the place stays at sample 100.
    hear(50);
    sound.update(nullptr);
    EXPECT_EQ(sound.source->state, AL_PAUSED);
    EXPECT_EQ(sound.currentSample, 100);

    sound.play(false); // resumes
    hear(100);
    sound.play(false); // restarts
    hear(50);
    sound.stop();
    EXPECT_EQ(sound.source->state, AL_STOPPED);
    hear(50);
    sound.update(nullptr);
    // After stop the position reads -1, the same as before any play.
    EXPECT_EQ(sound.currentSample, -1);
    EXPECT_EQ(sound.getCurrentSample(), -1);

    sound.play(true);
    EXPECT_TRUE(sound.source->looping);
    EXPECT_EQ(sourceInt(sound, AL_LOOPING), AL_TRUE);
    // 700 frames cover two full passes of 300 samples and the first 100 samples of a third.
    hear(700);
    sound.pause();
    EXPECT_FALSE(sound.source->looping);

    // Each loop pass jumps back to sample 0, so it shows up as its own {0, 300} run.
    const std::vector<Heard> expected = {{0, 100}, {-1, 50}, {100, 100}, {0, 50}, {-1, 50},
                                         {0, 300}, {0, 300}, {0, 100}};
    EXPECT_EQ(stretches(mix), expected);

    // A sound that finished on its own reads stopped after its next update.
    sound.play(false);
    // 400 frames are more than the whole file holds, so the source ends on its own.
    device.render(400);
    sound.update(nullptr);
    EXPECT_EQ(sound.source->state, AL_STOPPED);
    EXPECT_EQ(sound.currentSample, -1);
}

TEST_F(SoundTest, PauseAlwaysPausesASimpleSound) {
    LoopbackDevice device;
    OpenAL_SoundSimple sound("ramp.wav", false, false, "sfx");
    sound.play(true);
    sound.stop();
    // Pausing from the stopped state still gives AL_PAUSED. A stream, by contrast, pauses only
    // while it is playing.
    sound.pause();
    EXPECT_EQ(sound.source->state, AL_PAUSED);
    EXPECT_FALSE(sound.source->looping);
}

TEST_F(SoundTest, APositionalSoundFollowsItsPlaceInTheTree) {
    LoopbackDevice device;
    Transform root;
    root.translate(1.0f, 2.0f, 3.0f);
    auto* positional = new OpenAL_SoundSimple("ramp.wav", true, true, "sfx");
    auto* fixed = new OpenAL_SoundSimple("ramp.wav", false, true, "sfx");
    root.addChild(positional)->translate(4.0f, 5.0f, 6.0f);
    root.addChild(fixed)->translate(4.0f, 5.0f, 6.0f);

    root.update(nullptr);
    // The world position is the sum of the translations: (1,2,3) + (4,5,6) = (5,7,9).
    EXPECT_EQ(sourcePosition(*positional), std::vector<ALfloat>({5.0f, 7.0f, 9.0f}));
    EXPECT_EQ(sourceInt(*positional, AL_SOURCE_RELATIVE), AL_FALSE);
    // A non-positional sound stays listener-relative at the origin, wherever it sits in the tree.
    EXPECT_EQ(sourcePosition(*fixed), std::vector<ALfloat>({0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(sourceInt(*fixed, AL_SOURCE_RELATIVE), AL_TRUE);

    root.translate(1.0f, 0.0f, 0.0f);
    root.update(nullptr);
    EXPECT_EQ(sourcePosition(*positional), std::vector<ALfloat>({6.0f, 7.0f, 9.0f}));
}

TEST_F(SoundTest, DeletingASoundDeletesWhatOnlyItHeld) {
    LoopbackDevice device;
    struct Names {
        ALuint source;
        ALuint decoded;
        std::vector<ALuint> ring;
    };
    // The ids are read before deletion, because the objects can no longer be asked afterwards.
    const auto namesOf = [](const OpenAL_Sound& sound) {
        return Names{sound.source->sourceId, sound.source->buffer->bufferId, {}};
    };
    const auto expectDeleted = [](const Names& names) {
        EXPECT_FALSE(alIsSource(names.source));
        EXPECT_FALSE(alIsBuffer(names.decoded));
        for (ALuint id : names.ring) {
            EXPECT_FALSE(alIsBuffer(id)) << "ring buffer " << id;
        }
    };

    {
        SCOPED_TRACE("a simple sound");
        auto* sound = new OpenAL_SoundSimple("ramp.wav", false, false, "sfx");
        sound->play(false);
        const Names names = namesOf(*sound);
        delete sound;
        expectDeleted(names);
    }
    {
        SCOPED_TRACE("a simple sound whose buffer has another holder");
        auto* sound = new OpenAL_SoundSimple("ramp.wav", false, false, "sfx");
        OpenAL_Buffer* buffer = sound->source->buffer;
        // A second reference keeps the decoded buffer alive past the sound until the test drops
        // it.
        buffer->incrementReferenceCount();
        const Names names = namesOf(*sound);
        delete sound;
        EXPECT_FALSE(alIsSource(names.source));
        EXPECT_TRUE(alIsBuffer(names.decoded));
        EXPECT_EQ(buffer->referenceCount, 1);
        buffer->decrementAndDelete();
        EXPECT_FALSE(alIsBuffer(names.decoded));
    }
    {
        SCOPED_TRACE("an auto-release sound let go by its last holder");
        // As the trace says, this sound auto-releases, so decrementAndDelete from its one
        // reference deletes it.
        auto* sound = new OpenAL_SoundSimple("ramp.wav", false, true, "sfx");
        sound->incrementReferenceCount();
        const Names names = namesOf(*sound);
        sound->decrementAndDelete();
        expectDeleted(names);
    }
    {
        SCOPED_TRACE("a playing stream, its ring queued");
        auto* stream = new OpenAL_SoundStream("ramp.wav", false, 100, 4, "music");
        EXPECT_FALSE(stream->autoRelease);
        stream->play(true);
        ASSERT_EQ(sourceInt(*stream, AL_BUFFERS_QUEUED), 4);
        Names names = namesOf(*stream);
        // The ring buffers are separate from the decoded buffer, and they too must be gone after
        // deletion.
        names.ring = stream->bufferIds;
        delete stream;
        expectDeleted(names);
    }
}
