#pragma once

#include "audio/NodeOpenAL.h"
#include "core/NodeResource.h"
#include "core/NodeUpdatable.h"

#include <AL/al.h>

class OpenAL_Buffer;

// One OpenAL source with fixed default properties, optionally playing a buffer.
class OpenAL_Source : public virtual NodeOpenAL, public virtual NodeResource, public virtual NodeUpdatable {
public:
    ALuint sourceId = 0;
    // Counted once by the source; a stream sets it after construction and never attaches it.
    OpenAL_Buffer* buffer;
    // Absolute and moved by its sound when set; otherwise it stays at the listener.
    bool positional;
    bool looping = false;
    ALenum state = AL_STOPPED;

    OpenAL_Source(OpenAL_Buffer* buffer, bool positional);
    OpenAL_Source(const OpenAL_Source&) = delete;
    OpenAL_Source& operator=(const OpenAL_Source&) = delete;
    ~OpenAL_Source() override;

    // Refreshes state from OpenAL; the step is not read.
    void update(Step* step) override;
};
