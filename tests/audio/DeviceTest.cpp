#include "SoundFile.h"

#include "ChildProcess.h"
#include "ScratchDir.h"

#include "audio/NodeOpenAL.h"
#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_SoundSimple.h"
#include "audio/OpenAL_SoundStream.h"
#include "audio/OpenAL_Source.h"
#include "core/StringUtils.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<ALfloat> listener(ALenum parameter, int count) {
    std::vector<ALfloat> value(count, -12345.0f);
    alGetListenerfv(parameter, value.data());
    return value;
}

// Opens the device twice over and closes it, in a child process whose
// standard error comes back: OpenAL reads its driver list once, at its first
// call. ALSA with an empty configuration knows no "default" device on any
// machine, and says so on standard error, as it does without a sound card.
ChildEnd openAndCloseTheDevice(const ScratchDir& dir, const char* drivers, const char* logSetting) {
    return runToTheEnd([&] {
        setenv("ALSOFT_DRIVERS", drivers, 1);
        setenv("ALSA_CONFIG_PATH", (dir.path() + "/asound.conf").c_str(), 1);
        unsetenv("ALSOFT_LOGLEVEL");
        unsetenv("ALSOFT_LOGFILE");
        if (logSetting != nullptr) {
            setenv("ORVA_LOG", logSetting, 1);
        } else {
            unsetenv("ORVA_LOG");
        }
        {
            OpenAL_Buffer first(nullptr);
            OpenAL_SoundSimple second(nullptr, false, false, "sfx");
        }
        orva::closeDevice();
    });
}

const std::string silently = "warning: No sound device could be opened; the game runs silently.";
const std::string explained =
    silently + " Start the game with ORVA_LOG=info to see what the sound libraries said.";

} // namespace

// A player without a sound card sees one line of ours, not the libraries' own.
TEST(DeviceTest, WithoutADeviceStandardErrorHoldsOneWarning) {
    ScratchDir dir;
    dir.write("asound.conf", "");
    const struct {
        const char* drivers;
        const char* logSetting;
        std::string expected;
    } cases[] = {
        {"alsa", nullptr, explained + "\n"},
        {"alsa", "warning", explained + "\n"},
        {"alsa", "off", ""},
        {"none-such", nullptr, silently + "\n"}, // OpenAL finds no driver and says nothing
        {"null", nullptr, ""},                    // a device, though one without sound
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ALSOFT_DRIVERS=") + c.drivers +
                     (c.logSetting != nullptr ? std::string(" ORVA_LOG=") + c.logSetting : ""));
        const ChildEnd end = openAndCloseTheDevice(dir, c.drivers, c.logSetting);
        EXPECT_EQ(end.exitCode, 0);
        EXPECT_EQ(end.standardError, c.expected);
    }
}

TEST(DeviceTest, WithoutADeviceTheLibrariesLinesAreInfoMessages) {
    ScratchDir dir;
    dir.write("asound.conf", "");
    const ChildEnd end = openAndCloseTheDevice(dir, "alsa", "info");
    EXPECT_EQ(end.exitCode, 0);
    const std::vector<std::string> lines = orva::split(end.standardError, '\n');
    ASSERT_GE(lines.size(), 3u) << end.standardError;
    EXPECT_EQ(lines.back(), explained);
    bool fromAlsa = false;
    bool fromOpenAL = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("info: ", 0), 0u) << lines[i];
        fromAlsa = fromAlsa || lines[i].rfind("info: ALSA lib ", 0) == 0;
        fromOpenAL = fromOpenAL || lines[i].rfind("info: AL lib: (EE) ", 0) == 0;
    }
    EXPECT_TRUE(fromAlsa) << end.standardError;
    EXPECT_TRUE(fromOpenAL) << end.standardError;
}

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
