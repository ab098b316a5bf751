/*
 * Checks the OpenAL source wrapper on its own: the properties it sets at creation and how it holds
 * and lets go of a reference-counted buffer. WatchedBuffer writes into the test's flags when it is
 * destroyed. It also records whether OpenAL still knew the holding source at that moment, which
 * reveals the order of teardown.
 */
#include "SourceQueries.h"

#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_Source.h"

#include <AL/al.h>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Same sentinel scheme as sourceInt, for properties with three components.
std::vector<ALfloat> sourceVector(ALuint source, ALenum parameter) {
    std::vector<ALfloat> value(3, -12345.0f);
    alGetSource3f(source, parameter, &value[0], &value[1], &value[2]);
    return value;
}

// Notes, as it goes, whether OpenAL still knew the source that held it.
class WatchedBuffer : public OpenAL_Buffer {
public:
    // Set by the test once the source exists. It is 0 until then.
    ALuint holder = 0;
    bool* gone;
    bool* holderAliveAtDeletion;
    // No data is passed, yet bufferId still names a live OpenAL buffer, as the later alIsBuffer
    // checks show.
    WatchedBuffer(bool* gone, bool* holderAliveAtDeletion)
        : NodeResource(true), OpenAL_Buffer(nullptr), gone(gone), holderAliveAtDeletion(holderAliveAtDeletion) {}
    ~WatchedBuffer() override {
        *gone = true;
        *holderAliveAtDeletion = alIsSource(holder) == AL_TRUE;
    }
};

} // namespace

TEST(SourceTest, StartsWithFixedPropertiesRelativeUnlessPositional) {
    for (bool positional : {false, true}) {
        SCOPED_TRACE(positional ? "positional" : "not positional");
        OpenAL_Source source(nullptr, positional);
        const ALuint id = source.sourceId;
        ASSERT_TRUE(alIsSource(id));
        EXPECT_EQ(source.buffer, nullptr);
        EXPECT_EQ(source.positional, positional);
        EXPECT_FALSE(source.looping);
        EXPECT_EQ(source.state, AL_STOPPED);
        EXPECT_TRUE(source.autoRelease);

        // A non-positional source is listener-relative, so its zero position puts it at the
        // listener.
        EXPECT_EQ(sourceInt(id, AL_SOURCE_RELATIVE), positional ? AL_FALSE : AL_TRUE);
        EXPECT_EQ(sourceInt(id, AL_LOOPING), AL_FALSE);
        EXPECT_EQ(sourceInt(id, AL_BUFFER), 0);
        EXPECT_EQ(sourceFloat(id, AL_PITCH), 1.0f);
        EXPECT_EQ(sourceFloat(id, AL_GAIN), 1.0f);
        EXPECT_EQ(sourceFloat(id, AL_ROLLOFF_FACTOR), 1.0f);
        EXPECT_EQ(sourceFloat(id, AL_REFERENCE_DISTANCE), 1.0f);
        // Distance attenuation has no cap.
        EXPECT_TRUE(std::isinf(sourceFloat(id, AL_MAX_DISTANCE)));
        EXPECT_EQ(sourceVector(id, AL_POSITION), std::vector<ALfloat>({0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(sourceVector(id, AL_VELOCITY), std::vector<ALfloat>({0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(sourceVector(id, AL_DIRECTION), std::vector<ALfloat>({1.0f, 0.0f, 0.0f}));
        EXPECT_EQ(alGetFloat(AL_DOPPLER_FACTOR), 1.0f);
        EXPECT_EQ(alGetFloat(AL_DOPPLER_VELOCITY), 1.0f);

        // update reads the state back from OpenAL, replacing the AL_STOPPED the wrapper started
        // with.
        source.update(nullptr);
        EXPECT_EQ(source.state, AL_INITIAL); // what OpenAL says of a source never played
    }
}

TEST(SourceTest, HoldsItsBufferAndReleasesItAfterDeletingItself) {
    struct Case {
        const char* name;
        int otherHolders;
        bool bufferSurvives;
    };
    const std::vector<Case> cases = {
        {"sole holder", 0, false},
        {"a second holder", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool gone = false;
        bool holderAliveAtDeletion = false;
        auto* buffer = new WatchedBuffer(&gone, &holderAliveAtDeletion);
        const ALuint bufferId = buffer->bufferId;
        for (int i = 0; i < c.otherHolders; ++i) {
            // The extra references stand for other holders, and the source adds one more of its
            // own.
            buffer->incrementReferenceCount();
        }

        auto* source = new OpenAL_Source(buffer, false);
        // Recorded so that the buffer's destructor can ask whether this source still exists.
        buffer->holder = source->sourceId;
        EXPECT_EQ(source->buffer, buffer);
        EXPECT_EQ(buffer->referenceCount, c.otherHolders + 1);
        EXPECT_EQ(sourceInt(source->sourceId, AL_BUFFER), static_cast<ALint>(bufferId));

        // The source's OpenAL name is gone before its reference is dropped. The buffer is freed
        // only if that reference was the last one.
        delete source;
        EXPECT_EQ(gone, !c.bufferSurvives);
        if (c.bufferSurvives) {
            EXPECT_EQ(buffer->referenceCount, c.otherHolders);
            EXPECT_TRUE(alIsBuffer(bufferId));
            // Dropping the last outside reference destroys the buffer at once.
            buffer->decrementAndDelete();
            EXPECT_TRUE(gone);
        }
        // OpenAL refuses to delete a buffer that a live source still holds.
        EXPECT_FALSE(holderAliveAtDeletion);
        EXPECT_FALSE(alIsBuffer(bufferId));
    }
}
