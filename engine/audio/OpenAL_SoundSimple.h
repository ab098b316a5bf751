#pragma once

#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_Sound.h"

#include <string>

// A sound that plays a whole decoded file attached to its source.
class OpenAL_SoundSimple : public OpenAL_Sound {
public:
    // allowedSamples bounds the decode as OpenAL_Buffer's does.
    OpenAL_SoundSimple(const char* file, bool positional, bool autoRelease, std::string category,
                       long long allowedSamples = OpenAL_Buffer::maxSamples);

    // Also caches the sample offset in currentSample (-1 when neither playing nor paused).
    void update(Step* step) override;
};
