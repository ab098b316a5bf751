/*
 * Creates one OpenAL source with fixed defaults and, when given a buffer, attaches it and takes a
 * counted reference on it. The destructor deletes the source before releasing that reference.
 * update copies the source's playing state into state for sounds to read.
 */
#include "audio/OpenAL_Source.h"

#include "audio/OpenAL_Buffer.h"

#include <limits>

OpenAL_Source::OpenAL_Source(OpenAL_Buffer* buffer, bool positional)
    : NodeResource(true), buffer(buffer), positional(positional) {
    alGenSources(1, &sourceId);
    alSourcei(sourceId, AL_LOOPING, AL_FALSE);
    alSourcef(sourceId, AL_PITCH, 1.0f);
    alSourcef(sourceId, AL_GAIN, 1.0f);
    // The Doppler settings belong to the context, not the source, so each new source sets them
    // again.
    alDopplerFactor(1.0f);
    alDopplerVelocity(1.0f);
    alSource3f(sourceId, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(sourceId, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSourcef(sourceId, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcef(sourceId, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(sourceId, AL_MAX_DISTANCE, std::numeric_limits<float>::infinity());
    alSource3f(sourceId, AL_DIRECTION, 1.0f, 0.0f, 0.0f);
    if (!positional) {
        // A source relative to the listener at offset 0 plays where the listener is.
        alSourcei(sourceId, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    if (buffer != nullptr) {
        alSourcei(sourceId, AL_BUFFER, static_cast<ALint>(buffer->bufferId));
        buffer->incrementReferenceCount();
    }
}

OpenAL_Source::~OpenAL_Source() {
    // OpenAL refuses to delete a buffer that a source still holds.
    alDeleteSources(1, &sourceId);
    if (buffer != nullptr) {
        buffer->decrementAndDelete();
    }
}

void OpenAL_Source::update(Step*) {
    // Without a context OpenAL leaves the value alone: nothing plays then.
    ALint current = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &current);
    state = current;
}
