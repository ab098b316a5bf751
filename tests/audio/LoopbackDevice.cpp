/*
 * Opens an OpenAL Soft loopback device with a float output format and installs it and its context
 * as the engine's audio device through the orva globals. Mixed frames are then read back on
 * demand. The constructor opens everything at once. render pulls frames through the extension
 * entry point that open kept, and the destructor hands teardown to orva::closeDevice.
 */
#include "LoopbackDevice.h"

#include "audio/NodeOpenAL.h"

#include <gtest/gtest.h>

LoopbackDevice::LoopbackDevice(int channels) : channels(channels) {
    open();
}

// A failed ASSERT here returns from open alone, so construction still finishes. render checks both
// the entry point and the device for null before mixing.
void LoopbackDevice::open() {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        ADD_FAILURE() << "OpenAL has no loopback devices";
        return;
    }
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));

    const ALCint layout = channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
    ALCdevice* device = openLoopback(nullptr);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(formatSupported(device, 44100, layout, ALC_FLOAT_SOFT));
    // Float output: no dithering, so levels read back exactly.
    const ALCint attributes[] = {ALC_FREQUENCY,      44100,          ALC_FORMAT_CHANNELS_SOFT, layout,
                                 ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(context));

    orva::audioDevice = device;
    orva::audioContext = context;
    orva::audioDeviceOpen = true;
}

LoopbackDevice::~LoopbackDevice() {
    orva::closeDevice();
}

std::vector<float> LoopbackDevice::render(int frames) {
    std::vector<float> mix(static_cast<std::size_t>(frames) * channels);
    if (renderSamples != nullptr && orva::audioDevice != nullptr) {
        renderSamples(orva::audioDevice, mix.data(), frames);
    }
    for (float& value : mix) {
        // OpenAL mixes floats in -1..1, and scaling by 32768 gives back 16-bit units. A ramp
        // sample stored as 1 in the file reads back as exactly 1.0.
        value *= 32768.0f;
    }
    return mix;
}
