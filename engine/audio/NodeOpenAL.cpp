#include "audio/NodeOpenAL.h"

#include <AL/al.h>

namespace orva {

ALCdevice* audioDevice = nullptr;
ALCcontext* audioContext = nullptr;
bool audioDeviceOpen = false;

void openDevice() {
    if (audioDeviceOpen) {
        return;
    }
    audioDevice = alcOpenDevice(nullptr);
    if (audioDevice != nullptr) {
        const ALCint attributes[] = {ALC_FREQUENCY, 44100, 0};
        audioContext = alcCreateContext(audioDevice, attributes);
        alcMakeContextCurrent(audioContext);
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
