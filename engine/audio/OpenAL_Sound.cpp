/*
 * Plays a sound through the source it owns. It sends each command to OpenAL and keeps a copy of
 * the state on the source, so reads need no query. Loudness is fixed at play from three gains.
 */
#include "audio/OpenAL_Sound.h"

#include "audio/OpenAL_Source.h"

#include <AL/al.h>
#include <glm/vec3.hpp>
#include <utility>

std::map<std::string, float> OpenAL_Sound::categoryGain = OpenAL_Sound::initCategoryGains();
float OpenAL_Sound::masterGain = 1.0f;

std::map<std::string, float> OpenAL_Sound::initCategoryGains() {
    return {{"other", 1.0f}, {"music", 1.0f}, {"sfx", 1.0f}, {"voice", 1.0f}};
}

OpenAL_Sound::OpenAL_Sound(OpenAL_Source* source, bool autoRelease, std::string category)
    : NodeResource(autoRelease), category(std::move(category)), source(source) {}

OpenAL_Sound::~OpenAL_Sound() {
    source->decrementAndDelete();
}

int OpenAL_Sound::getCurrentSample() {
    // The cached state decides, not a query, so the answer follows the last play, pause, stop or
    // update.
    if (source->state != AL_PLAYING && source->state != AL_PAUSED) {
        return -1;
    }
    ALint offset = 0;
    alGetSourcei(source->sourceId, AL_SAMPLE_OFFSET, &offset);
    return offset;
}

void OpenAL_Sound::play(bool loop) {
    // The gains are multiplied only here: gain 0.5, master 0.8 and category 1.0 give 0.4, and
    // later changes to any of them reach the source at the next play.
    alSourcef(source->sourceId, AL_GAIN, gain * masterGain * categoryGain[category]);
    source->looping = loop;
    alSourcei(source->sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source->sourceId);
    source->state = AL_PLAYING;
}

void OpenAL_Sound::pause() {
    alSourcePause(source->sourceId);
    source->looping = false;
    source->state = AL_PAUSED;
}

void OpenAL_Sound::stop() {
    alSourceStop(source->sourceId);
    source->looping = false;
    source->state = AL_STOPPED;
}

void OpenAL_Sound::update(Step* step) {
    source->update(step);
    if (source->positional) {
        const glm::vec3 position = getWorldPos(0);
        alSource3f(source->sourceId, AL_POSITION, position.x, position.y, position.z);
    }
}
