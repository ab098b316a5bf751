#include "MemoryFile.h"
#include "TargetEntries.h"

#include "rendering/ImageDecoder.h"

#include <cstdlib>

namespace fuzz {

// A picture file as a texture entry meets it: its header read and weighed,
// then decoded against what was reserved.
int fuzzPicture(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    orva::ImageSize header;
    std::string problem;
    const bool weighed = orva::readImageSize(file.path(), header, problem);
    orva::DecodedImage image = orva::decodeImage(file.path(), weighed ? header.bytes() : 0);
    std::free(image.pixels);
    return 0;
}

} // namespace fuzz
