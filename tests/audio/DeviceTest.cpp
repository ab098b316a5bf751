#include "SoundFile.h"

#include "ScratchDir.h"

#include "audio/NodeOpenAL.h"
#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_SoundSimple.h"
#include "audio/OpenAL_SoundStream.h"
#include "audio/OpenAL_Source.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

std::vector<ALfloat> listener(ALenum parameter, int count) {
    std::vector<ALfloat> value(count, -12345.0f);
    alGetListenerfv(parameter, value.data());
    return value;
}

} // namespace

// The test environment selects OpenAL-soft's null backend: a device without sound.
TEST(DeviceTest, TheFirstAudioObjectOpensTheDeviceOnceWithAFixedListener) {
    EXPECT_FALSE(orva::audioDeviceOpen);
    auto first = std::make_unique<OpenAL_Buffer>(nullptr);
    ASSERT_TRUE(orva::audioDeviceOpen);
    ALCdevice* device = orva::audioDevice;
    ALCcontext* context = orva::audioContext;
    ASSERT_NE(device, nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_EQ(alcGetContextsDevice(context), device);
    ALCint frequency = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    EXPECT_EQ(frequency, 44100);

    EXPECT_EQ(listener(AL_POSITION, 3), std::vector<ALfloat>({0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(listener(AL_VELOCITY, 3), std::vector<ALfloat>({0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(listener(AL_ORIENTATION, 6), std::vector<ALfloat>({0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f}));

    auto source = std::make_unique<OpenAL_Source>(nullptr, false);
    auto sound = std::make_unique<OpenAL_SoundSimple>(nullptr, false, false, "sfx");
    EXPECT_EQ(orva::audioDevice, device);
    EXPECT_EQ(orva::audioContext, context);
    EXPECT_EQ(alcGetCurrentContext(), context);

    sound.reset();
    source.reset();
    first.reset();
    orva::closeDevice();
    EXPECT_FALSE(orva::audioDeviceOpen);
    EXPECT_EQ(orva::audioDevice, nullptr);
    EXPECT_EQ(orva::audioContext, nullptr);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    orva::closeDevice(); // closing again does nothing

    // An audio object made afterwards opens a device again.
    OpenAL_Buffer again(nullptr);
    EXPECT_TRUE(orva::audioDeviceOpen);
    EXPECT_NE(orva::audioContext, nullptr);
    EXPECT_EQ(alcGetCurrentContext(), orva::audioContext);
    EXPECT_TRUE(alIsBuffer(again.bufferId));
    orva::closeDevice();
}

// A machine without a sound card: OpenAL-soft finds no device when none of its
// backends is allowed. Everything runs on, silently, with defined values.
TEST(DeviceTest, WithoutADeviceSoundsRunSilently) {
    setenv("ALSOFT_DRIVERS", "none-such", 1);
    ScratchDir dir;
    writeSoundFile("ramp.wav", 1, 44100, ramp(300));

    auto* simple = new OpenAL_SoundSimple("ramp.wav", true, false, "sfx");
    EXPECT_TRUE(orva::audioDeviceOpen);
    EXPECT_EQ(orva::audioDevice, nullptr);
    EXPECT_EQ(orva::audioContext, nullptr);
    auto* stream = new OpenAL_SoundStream("ramp.wav", false, 100, 4, "music");

    EXPECT_EQ(simple->source->sourceId, 0u);
    EXPECT_EQ(simple->source->buffer->bufferId, 0u);
    EXPECT_EQ(simple->source->buffer->sampleCount, 300); // decoding needs no device
    EXPECT_EQ(stream->bufferIds, std::vector<ALuint>(4, 0u));
    EXPECT_EQ(stream->numChunks, 3);

    for (OpenAL_Sound* sound : {static_cast<OpenAL_Sound*>(simple), static_cast<OpenAL_Sound*>(stream)}) {
        sound->play(true);
        EXPECT_EQ(sound->source->state, AL_PLAYING);
        for (int i = 0; i < 3; ++i) {
            sound->update(nullptr);
        }
        EXPECT_EQ(sound->source->state, AL_STOPPED); // nothing plays without a device
        EXPECT_EQ(sound->getCurrentSample(), -1);
        sound->pause();
        sound->play(false);
        sound->stop();
    }
    EXPECT_EQ(simple->currentSample, -1);

    delete stream;
    delete simple;
    orva::closeDevice();
    EXPECT_FALSE(orva::audioDeviceOpen);
}
