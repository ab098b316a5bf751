#pragma once

#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_Sound.h"

#include <AL/al.h>
#include <string>
#include <vector>

// A sound that keeps its whole decoded file in memory but feeds it to the source
// in fixed-size chunks through a small ring of buffers, refilled by update. The
// decoded file is the source's buffer, counted once and never attached: the
// source only ever sees the ring. Looping is done by refilling, never by OpenAL.
class OpenAL_SoundStream : public OpenAL_Sound {
public:
    int numBuffers;
    // Interleaved samples per chunk; a stereo file's chunks hold whole frames.
    int samplesPerChunk;
    std::vector<ALuint> bufferIds;
    int nextChunk = 0;
    // Full chunks; the chunk with this index holds the remainder, maybe nothing.
    int numChunks = 0;
    // While set, consumed buffers are refilled and requeued and an underrun restarts the source.
    bool streaming = false;

    // A chunk size of 0 makes the whole file one chunk; negative sizes count as 0.
    // allowedSamples bounds the decode as OpenAL_Buffer's does. Never auto-released.
    OpenAL_SoundStream(const char* file, bool positional, int chunkSize, int bufferCount, std::string category,
                       long long allowedSamples = OpenAL_Buffer::maxSamples);
    ~OpenAL_SoundStream() override;

    // -1 for a stream that holds no samples or has not started.
    int getCurrentSample() override;
    // Resumes a paused stream where it paused; otherwise starts again from the
    // first chunk. A stream whose file gave no sound stays stopped.
    void play(bool loop) override;
    // Only a playing stream pauses.
    void pause() override;
    // Rewinds to the first chunk and empties the queue.
    void stop() override;
    // Copies the next chunk into the buffer: 1, or 0 once the file is exhausted
    // (at once when it gave no sound).
    virtual int fillBuffer(ALuint bufferId);

    // The refill. Nothing is consumed while paused, so a resume skips no chunk.
    void update(Step* step) override;
};
