/*
 * Plays a whole decoded file through one source that holds it as its buffer; update refreshes the
 * base state first, then caches the source's sample offset in currentSample.
 */
#include "audio/OpenAL_SoundSimple.h"

#include "audio/OpenAL_Buffer.h"
#include "audio/OpenAL_Source.h"

#include <utility>

OpenAL_SoundSimple::OpenAL_SoundSimple(const char* file, bool positional, bool autoRelease, std::string category,
                                       long long allowedSamples)
    : NodeResource(autoRelease),
      OpenAL_Sound(new OpenAL_Source(new OpenAL_Buffer(file, allowedSamples), positional), autoRelease,
                   std::move(category)) {}

void OpenAL_SoundSimple::update(Step* step) {
    OpenAL_Sound::update(step);
    currentSample = OpenAL_Sound::getCurrentSample();
}
