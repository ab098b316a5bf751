#pragma once

#include <AL/alc.h>
#include <AL/alext.h>
#include <vector>

// An OpenAL-soft loopback device at 44.1 kHz installed as the engine's audio
// device, so audio objects made while it lives play into it. Nothing is heard:
// render mixes exactly the frames asked for, which makes playback deterministic.
// Audio objects must be gone before it is.
class LoopbackDevice {
public:
    // 1 or 2 output channels. A mono sound into mono output and a stereo sound
    // into stereo output come out sample for sample.
    explicit LoopbackDevice(int channels = 1);
    ~LoopbackDevice();
    LoopbackDevice(const LoopbackDevice&) = delete;
    LoopbackDevice& operator=(const LoopbackDevice&) = delete;

    // The next frames of the mix, interleaved, in 16-bit sample units.
    std::vector<float> render(int frames);

private:
    int channels;
    void open();
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
};
