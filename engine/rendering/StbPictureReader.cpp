#include "rendering/StbPictureReader.h"

#include "rendering/DecodeBudget.h"
#include "rendering/PictureInput.h"

#include <cstdlib>

namespace {

// The budget of the decode under way (the engine decodes on one thread).
orva::DecodeBudget* stbBudget = nullptr;

void* stbAllocate(std::size_t size) {
    return stbBudget != nullptr ? stbBudget->allocate(size) : std::malloc(size);
}

void stbRelease(void* block) {
    if (stbBudget != nullptr) {
        stbBudget->release(block);
    } else {
        std::free(block);
    }
}

} // namespace

// Only the two readers the engine keeps are compiled: the others are not even
// in the program. Their own bound on the sides is left far above ours, so
// that a header still reads and the refusal can say the size.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_MALLOC(size) stbAllocate(size)
// Neither reader grows a block.
#define STBI_REALLOC(block, size) ((void)(block), (void)(size), nullptr)
#define STBI_FREE(block) stbRelease(block)
#include <stb/stb_image.h>

namespace orva {

namespace {

// The reader's calls for more of the file.
int readSome(void* user, char* data, int size) {
    return static_cast<int>(static_cast<PictureInput*>(user)->read(data, static_cast<std::size_t>(size)));
}

void skipSome(void* user, int count) {
    static_cast<PictureInput*>(user)->skip(static_cast<std::uint64_t>(count));
}

int atEnd(void* user) {
    return static_cast<PictureInput*>(user)->ended() ? 1 : 0;
}

stbi_io_callbacks callbacks = {readSome, skipSome, atEnd};

// Sets the budget for the reader's calls while it lives.
class BudgetInUse {
public:
    explicit BudgetInUse(DecodeBudget& budget) { stbBudget = &budget; }
    ~BudgetInUse() { stbBudget = nullptr; }
    BudgetInUse(const BudgetInUse&) = delete;
    BudgetInUse& operator=(const BudgetInUse&) = delete;
};

std::uint32_t littleEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Bytes of `count` values of `bits` bits, rounded up to whole bytes.
std::uint64_t packedBytes(std::uint64_t count, unsigned bits) {
    return (count * bits + 7) / 8;
}

const char* reason() {
    const char* said = stbi_failure_reason();
    return said != nullptr ? said : "unknown reason";
}

} // namespace

StbPictureReader::StbPictureReader(PictureFormat format, PictureInput& input, DecodeBudget& budget)
    : format(format), input(input), budget(budget) {}

void StbPictureReader::readSides(ImageSize& size) {
    std::size_t got = 0;
    const unsigned char* head = input.head(34, got);
    if (format == PictureFormat::Bmp) {
        // The file header (14 bytes), then an info header of 12 bytes (16-bit
        // sides) or more (32-bit sides, a negative height for top-down rows).
        if (got < 26) {
            return;
        }
        const std::uint64_t pixelsAt = littleEndian(head + 10, 4);
        const bool old = littleEndian(head + 14, 4) == 12;
        if (!old && got < 34) {
            return;
        }
        size.width = littleEndian(head + 18, old ? 2 : 4);
        const std::uint32_t height = littleEndian(old ? head + 20 : head + 22, old ? 2 : 4);
        const bool topDown = !old && height > 0x7fffffffu;
        size.height = topDown ? 0u - height : height;
        const unsigned bits = littleEndian(old ? head + 24 : head + 28, 2);
        const std::uint32_t compression = old ? 0 : littleEndian(head + 30, 4);
        // Rows padded to four bytes, the last one's padding not needed.
        if ((compression == 0 || compression == 3) && size.height > 0) {
            const std::uint64_t row = (packedBytes(size.width, bits) + 3) / 4 * 4;
            least = pixelsAt + row * (size.height - 1) + packedBytes(size.width, bits);
        }
        return;
    }
    // TGA: an 18-byte header, an identifier, a colour map, then the pixels.
    if (got < 18) {
        return;
    }
    const unsigned idBytes = head[0];
    const bool mapped = head[1] == 1;
    const bool runLength = head[2] >= 9;
    const std::uint64_t mapEntries = littleEndian(head + 5, 2);
    const unsigned entryBits = head[7] == 15 ? 16 : head[7];
    size.width = littleEndian(head + 12, 2);
    size.height = littleEndian(head + 14, 2);
    const unsigned pixelBits = head[16] == 15 ? 16 : head[16];
    const std::uint64_t pixels = std::uint64_t{size.width} * size.height;
    // A run-length packet holds at most 128 pixels and one pixel's bytes.
    const std::uint64_t data = runLength ? (pixels + 127) / 128 * (1 + packedBytes(1, pixelBits))
                                         : packedBytes(pixels, pixelBits);
    least = 18 + idBytes + (mapped ? packedBytes(mapEntries, entryBits) : 0) + data;
}

bool StbPictureReader::readHeader(ImageSize& size) {
    readSides(size);
    const BudgetInUse inUse(budget);
    // The format's own reader, not stb's search through every reader it has,
    // whose last refusal would hide the reason.
    stbi__context context;
    stbi__start_callbacks(&context, &callbacks, &input);
    int w = 0;
    int h = 0;
    int n = 0;
    const int known = format == PictureFormat::Bmp ? stbi__bmp_info(&context, &w, &h, &n)
                                                   : stbi__tga_info(&context, &w, &h, &n);
    if (known == 0) {
        damaged(formatName(format), "stb_image", reason());
        return false;
    }
    size.channels = static_cast<unsigned>(n);
    declared = size;
    return true;
}

unsigned char* StbPictureReader::decode() {
    input.rewind();
    const BudgetInUse inUse(budget);
    stbi__context context;
    stbi__start_callbacks(&context, &callbacks, &input);
    stbi__result_info result{};
    result.bits_per_channel = 8;
    int w = 0;
    int h = 0;
    int n = 0;
    // Each reader expects its test to have passed first, as stb's own entry does.
    const bool bmp = format == PictureFormat::Bmp;
    stbi_uc* pixels = nullptr;
    if (bmp ? stbi__bmp_test(&context) : stbi__tga_test(&context)) {
        pixels = static_cast<stbi_uc*>(bmp ? stbi__bmp_load(&context, &w, &h, &n, 0, &result)
                                           : stbi__tga_load(&context, &w, &h, &n, 0, &result));
    } else {
        stbi__err("not the picture its header was", "");
    }
    if (pixels == nullptr) {
        damaged(formatName(format), "stb_image", reason());
        return nullptr;
    }
    const ImageSize made{static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(n)};
    if (made.width != declared.width || made.height != declared.height || made.channels != declared.channels) {
        why = "its decoder made a picture of another size than its header declares.";
    } else if (input.ended()) {
        why = "the file ends before its picture does.";
    } else {
        return pixels;
    }
    budget.release(pixels);
    return nullptr;
}

} // namespace orva
