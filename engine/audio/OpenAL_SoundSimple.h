#pragma once

#include "audio/OpenAL_Sound.h"

#include <string>

// A sound that plays a whole decoded file attached to its source.
class OpenAL_SoundSimple : public OpenAL_Sound {
public:
    OpenAL_SoundSimple(const char* file, bool positional, bool autoRelease, std::string category);

    // Also caches the sample offset in currentSample (-1 when neither playing nor paused).
    void update(Step* step) override;
};
