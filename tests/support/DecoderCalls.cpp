#include "DecoderCalls.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <sndfile.h>

namespace {

long long frames = 0;
int faces = 0;

} // namespace

// The linker sends the binary's own calls here (--wrap); the libraries stay
// reachable under their __real_ names.
extern "C" {
sf_count_t __real_sf_readf_short(SNDFILE* sound, short* samples, sf_count_t count);
FT_Error __real_FT_New_Memory_Face(FT_Library library, const FT_Byte* base, FT_Long size, FT_Long index,
                                   FT_Face* face);

sf_count_t __wrap_sf_readf_short(SNDFILE* sound, short* samples, sf_count_t count) {
    const sf_count_t read = __real_sf_readf_short(sound, samples, count);
    if (read > 0) {
        frames += read;
    }
    return read;
}

FT_Error __wrap_FT_New_Memory_Face(FT_Library library, const FT_Byte* base, FT_Long size, FT_Long index,
                                   FT_Face* face) {
    ++faces;
    return __real_FT_New_Memory_Face(library, base, size, index, face);
}
}

long long decoderCalls::framesDecoded() {
    return frames;
}

int decoderCalls::facesMade() {
    return faces;
}
