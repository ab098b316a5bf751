#pragma once

#include "audio/OpenAL_Sound.h"
#include "audio/OpenAL_Source.h"

#include <AL/al.h>

// What OpenAL says of a source; -12345 where it says nothing, so a failed query shows.
inline ALint sourceInt(ALuint source, ALenum parameter) {
    ALint value = -12345;
    alGetSourcei(source, parameter, &value);
    return value;
}

inline ALfloat sourceFloat(ALuint source, ALenum parameter) {
    ALfloat value = -12345.0f;
    alGetSourcef(source, parameter, &value);
    return value;
}

inline ALint sourceInt(const OpenAL_Sound& sound, ALenum parameter) {
    return sourceInt(sound.source->sourceId, parameter);
}

inline ALfloat sourceGain(const OpenAL_Sound& sound) { return sourceFloat(sound.source->sourceId, AL_GAIN); }
