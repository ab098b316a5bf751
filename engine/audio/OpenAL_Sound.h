#pragma once

#include "audio/NodeOpenAL.h"
#include "core/NodeChild.h"
#include "core/NodeResource.h"
#include "core/NodeUpdatable.h"

#include <map>
#include <string>

class OpenAL_Source;

// A playable sound: one owned source, its own gain and a gain category. Its
// loudness is gain x masterGain x the category's gain, given to the source on play.
class OpenAL_Sound : public virtual NodeOpenAL,
                     public virtual NodeResource,
                     public virtual NodeUpdatable,
                     public virtual NodeChild {
public:
    float gain = 1.0f;
    // Simple sound: the sample offset at its last update, -1 when neither playing
    // nor paused. Stream: the samples of the chunks consumed since it (re)started.
    int currentSample = 0;
    std::string category;
    // Owned without a counted reference; released by the destructor.
    OpenAL_Source* source;

    // Category gains; "other", "music", "sfx" and "voice" start at 1.
    static std::map<std::string, float> categoryGain;
    static float masterGain;
    static std::map<std::string, float> initCategoryGains();

    OpenAL_Sound(OpenAL_Source* source, bool autoRelease, std::string category);
    OpenAL_Sound(const OpenAL_Sound&) = delete;
    OpenAL_Sound& operator=(const OpenAL_Sound&) = delete;
    ~OpenAL_Sound() override;

    virtual int getCurrentSample();
    // Restarts a playing sound and resumes a paused one. A category missing from
    // the table is entered at 0, so the sound plays silent.
    virtual void play(bool loop);
    virtual void pause();
    virtual void stop();

    // Refreshes the source's state and, when positional, moves the source to the
    // sound's place under its first parent.
    void update(Step* step) override;
};
