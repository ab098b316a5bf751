#include "audio/NodeOpenAL.h"

#include "core/LibraryOutput.h"
#include "core/Log.h"

#include <AL/al.h>
#include <string>

namespace orva {

ALCdevice* audioDevice = nullptr;
ALCcontext* audioContext = nullptr;
bool audioDeviceOpen = false;

void openDevice() {
    if (audioDeviceOpen) {
        return;
    }
    int libraryLines = 0;
    {
        // Without a device ALSA and OpenAL-soft print their reasons on standard
        // error themselves, some nine lines. Holding standard error quiets every
        // library OpenAL loads, with no variable of theirs set (ALSOFT_LOGLEVEL
        // and ALSOFT_LOGFILE stay the user's) and no link to ALSA only to quiet
        // it; ORVA_LOG=info shows what they said.
        LibraryOutput held;
        audioDevice = alcOpenDevice(nullptr);
        if (audioDevice != nullptr) {
            const ALCint attributes[] = {ALC_FREQUENCY, 44100, 0};
            audioContext = alcCreateContext(audioDevice, attributes);
            alcMakeContextCurrent(audioContext);
        }
        libraryLines = held.release();
    }
    const std::string why =
        libraryLines > 0 ? " Start the game with ORVA_LOG=info to see what the sound libraries said." : "";
    if (audioDevice == nullptr) {
        Log::warn("No sound device could be opened; the game runs silently." + why);
    } else if (audioContext == nullptr) {
        const ALCchar* name = alcGetString(audioDevice, ALC_DEVICE_SPECIFIER);
        Log::warn("The sound device \"" + std::string(name != nullptr ? name : "") +
                  "\" could not be started; the game runs silently." + why);
    }

    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);

    // Also without a device: trying again for every new sound would cost each one a device probe.
    audioDeviceOpen = true;
}

void closeDevice() {
    if (!audioDeviceOpen) {
        return;
    }
    if (audioContext != nullptr) {
        if (alcGetCurrentContext() == audioContext) {
            alcMakeContextCurrent(nullptr);
        }
        alcDestroyContext(audioContext);
    }
    if (audioDevice != nullptr) {
        alcCloseDevice(audioDevice);
    }
    audioContext = nullptr;
    audioDevice = nullptr;
    audioDeviceOpen = false;
}

} // namespace orva

NodeOpenAL::NodeOpenAL() {
    orva::openDevice();
}
