/*
 * Streams a fully decoded file through a ring of OpenAL buffers. The constructor makes the ring
 * and takes a counted reference on the decoded buffer without attaching it. play fills and queues
 * as many chunks as the ring holds. update unqueues each processed buffer, refills it with the
 * next chunk and requeues it, and rewinds to chunk 0 at the end when looping. stop unqueues
 * everything and rewinds. fillBuffer advances nextChunk, update advances currentSample by one
 * chunk per consumed buffer, and getCurrentSample adds the source's offset to currentSample.
 */
#include "audio/OpenAL_SoundStream.h"

#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_Source.h"

#include <algorithm>
#include <limits>
#include <utility>

// The source gets no buffer here, so the decoded file is never attached to it; the reference taken
// below is released by OpenAL_Source's destructor. The counts are clamped first because bufferIds
// and alGenBuffers are sized by numBuffers.
OpenAL_SoundStream::OpenAL_SoundStream(const char* file, bool positional, int chunkSize, int bufferCount,
                                       std::string category, long long allowedSamples)
    : NodeResource(false),
      OpenAL_Sound(new OpenAL_Source(nullptr, positional), false, std::move(category)),
      numBuffers(std::max(bufferCount, 0)),
      samplesPerChunk(std::max(chunkSize, 0)),
      bufferIds(numBuffers, 0) {
    alGenBuffers(numBuffers, bufferIds.data());
    source->buffer = new OpenAL_Buffer(file, allowedSamples);
    source->buffer->incrementReferenceCount();
    // OpenAL refuses a stereo upload that splits a frame; the largest int can only round down.
    if (source->buffer->format == AL_FORMAT_STEREO16 && samplesPerChunk % 2 != 0) {
        // Example: 4095 becomes 4096; the largest int is odd and cannot grow, so it becomes one
        // less.
        samplesPerChunk += samplesPerChunk < std::numeric_limits<int>::max() ? 1 : -1;
    }
    if (samplesPerChunk > 0) {
        // Example: 10 samples in chunks of 4 give 2 full chunks and a remainder chunk of 2. With a
        // chunk size of 0 this stays 0, so chunk 0 is the remainder, the whole file.
        numChunks = source->buffer->sampleCount / samplesPerChunk;
    }
}

OpenAL_SoundStream::~OpenAL_SoundStream() {
    // Queued buffers cannot be deleted.
    stop();
    alDeleteBuffers(numBuffers, bufferIds.data());
}

int OpenAL_SoundStream::getCurrentSample() {
    const int total = source->buffer->sampleCount;
    if (total == 0) {
        return -1;
    }
    if (source->state == AL_PLAYING || source->state == AL_PAUSED) {
        ALint offset = -1;
        alGetSourcei(source->sourceId, AL_SAMPLE_OFFSET, &offset);
        if (offset != -1) {
            // The offset counts within the queued buffers, so adding the samples of the chunks
            // already consumed gives the position in the file; the modulo wraps it.
            return (offset + currentSample) % total;
        }
    }
    if (currentSample > 0) {
        return currentSample % total;
    }
    // Reached with currentSample 0: -1 % total truncates to -1 in C++, the not-started answer.
    return (currentSample - 1) % total;
}

void OpenAL_SoundStream::play(bool loop) {
    // Nothing was decoded (its warning was given then): there is nothing to start.
    if (source->buffer->format == 0) {
        stop();
        return;
    }
    ALint queued = 0;
    alGetSourcei(source->sourceId, AL_BUFFERS_QUEUED, &queued);
    // Only a pause with buffers still queued keeps its place; a paused source whose queue is empty
    // is refilled from the current nextChunk without a stop.
    const bool resume = source->state == AL_PAUSED && queued > 0;
    if (!resume) {
        if (source->state != AL_PAUSED) {
            stop();
        }
        int filled = 0;
        // Filling stops at the first chunk that cannot be had, so a file shorter than the ring
        // queues only the buffers it filled, in bufferIds order.
        while (filled < numBuffers && fillBuffer(bufferIds[filled]) == 1) {
            ++filled;
        }
        if (filled > 0) {
            alSourceQueueBuffers(source->sourceId, filled, bufferIds.data());
        }
    }
    // OpenAL's own looping stays off; the loop flag goes to source->looping, which update reads
    // when the file runs out.
    OpenAL_Sound::play(false);
    source->looping = loop;
    streaming = true;
}

void OpenAL_SoundStream::pause() {
    if (source->state != AL_PLAYING) {
        return;
    }
    OpenAL_Sound::pause();
    streaming = false;
}

void OpenAL_SoundStream::stop() {
    OpenAL_Sound::stop();
    ALint queued = 0;
    // A stopped source counts every queued buffer as processed, which lets all of them be unqueued
    // here.
    alGetSourcei(source->sourceId, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0) {
        std::vector<ALuint> unqueued(queued);
        alSourceUnqueueBuffers(source->sourceId, queued, unqueued.data());
    }
    nextChunk = 0;
    currentSample = 0;
    streaming = false;
}

int OpenAL_SoundStream::fillBuffer(ALuint bufferId) {
    const OpenAL_Buffer* decoded = source->buffer;
    // A file that could not be decoded has no format to upload with.
    if (decoded->format == 0) {
        return 0;
    }
    int count = 0;
    // With a numChunks of 0 no full chunk qualifies, leaving chunk 0 to the remainder branch.
    if (static_cast<unsigned>(nextChunk) < static_cast<unsigned>(numChunks)) {
        count = samplesPerChunk;
    } else if (nextChunk == numChunks) {
        // The remainder; empty when the file is a whole number of chunks.
        count = decoded->sampleCount - nextChunk * samplesPerChunk;
    } else {
        return 0;
    }
    // Two bytes per interleaved sample.
    alBufferData(bufferId, decoded->format, decoded->samples.data() + nextChunk * samplesPerChunk, count * 2,
                 decoded->sampleRate);
    ++nextChunk;
    return 1;
}

void OpenAL_SoundStream::update(Step* step) {
    OpenAL_Sound::update(step);
    if (source->state == AL_PAUSED) {
        return;
    }
    ALint processed = 0;
    alGetSourcei(source->sourceId, AL_BUFFERS_PROCESSED, &processed);
    bool requeued = false;
    // Each processed buffer adds one whole chunk to currentSample and is refilled under the same
    // id, so the ring keeps cycling through the same numBuffers ids.
    for (ALint i = 0; i < processed; ++i) {
        currentSample += samplesPerChunk;
        ALuint consumed = 0;
        alSourceUnqueueBuffers(source->sourceId, 1, &consumed);
        int filled = fillBuffer(consumed);
        // The file is exhausted, so the stream rewinds. A non-looping stream leaves this buffer
        // out of the queue, while a looping one refills it from chunk 0.
        if (filled < 1) {
            nextChunk = 0;
            currentSample = 0;
            if (!source->looping) {
                streaming = false;
                continue;
            }
            filled = fillBuffer(consumed);
        }
        if (streaming && filled > 0) {
            alSourceQueueBuffers(source->sourceId, 1, &consumed);
            requeued = true;
        }
    }
    // The queue ran dry before this update: play on. Chunks requeued before a
    // non-looping file's end was reached still need playing.
    if ((streaming || requeued) && source->state != AL_PLAYING) {
        alSourcePlay(source->sourceId);
    }
}
