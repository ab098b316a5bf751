#include "rendering/ImageDecoder.h"

#include "core/FileUtils.h"

#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

namespace {

// What one decode may hold at once, and what it has held. The decoder asks for
// memory through the functions below, so a picture whose data unpacks to more
// than its header says runs out of budget instead of into gigabytes.
struct DecodeBudget {
    std::size_t limit = 0;
    std::size_t live = 0;
    std::size_t peak = 0;
    bool exceeded = false;
};

// The decode under way (the engine decodes on one thread); null outside one.
DecodeBudget* budget = nullptr;

bool admit(std::size_t freed, std::size_t wanted) {
    if (budget == nullptr) {
        return true;
    }
    if (wanted > budget->limit || budget->live - freed > budget->limit - wanted) {
        budget->exceeded = true;
        return false;
    }
    return true;
}

void account(std::size_t freed, std::size_t taken) {
    if (budget != nullptr) {
        budget->live = budget->live - freed + taken;
        if (budget->live > budget->peak) {
            budget->peak = budget->live;
        }
    }
}

void* budgetMalloc(std::size_t size) {
    if (!admit(0, size)) {
        return nullptr;
    }
    void* block = std::malloc(size);
    if (block != nullptr) {
        account(0, malloc_usable_size(block));
    }
    return block;
}

void* budgetRealloc(void* block, std::size_t size) {
    const std::size_t old = block != nullptr ? malloc_usable_size(block) : 0;
    if (!admit(old, size)) {
        return nullptr;
    }
    void* moved = std::realloc(block, size);
    if (moved != nullptr) {
        account(old, malloc_usable_size(moved));
    }
    return moved;
}

void budgetFree(void* block) {
    if (block != nullptr) {
        account(malloc_usable_size(block), 0);
    }
    std::free(block);
}

} // namespace

// The decoder is built here, not taken from the system's shared library, so
// that its memory is ours to bound. Its own bound on a picture's sides is left
// far above ours, so that its header still reads and the refusal can say the size.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_MALLOC(size) budgetMalloc(size)
#define STBI_REALLOC(block, size) budgetRealloc(block, size)
#define STBI_FREE(block) budgetFree(block)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// Room for the decoder's own tables and for its copy of the file's compressed
// data, besides the pixels.
constexpr std::size_t fixedRoom = std::size_t{1} << 20;
// Bytes per pixel the decoder may hold at once: the unpacked rows (twice, for
// interlaced pictures), the pixels at 16 bits and the 8-bit copy, up to four channels.
constexpr std::size_t bytesPerPixel = 32;

// Reads the header through the open descriptor, a little at a time.
struct HeaderReader {
    int descriptor;
    bool ended = false;

    static int read(void* user, char* data, int size) {
        auto* self = static_cast<HeaderReader*>(user);
        const ssize_t n = ::read(self->descriptor, data, static_cast<std::size_t>(size));
        if (n <= 0) {
            self->ended = true;
            return 0;
        }
        return static_cast<int>(n);
    }
    static void skip(void* user, int n) {
        auto* self = static_cast<HeaderReader*>(user);
        if (::lseek(self->descriptor, n, SEEK_CUR) < 0) {
            self->ended = true;
        }
    }
    static int eof(void* user) { return static_cast<HeaderReader*>(user)->ended ? 1 : 0; }
};

std::string sideText(const orva::ImageSize& size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// "" when the declared size is one the engine takes.
std::string sizeProblem(const orva::ImageSize& size) {
    if (size.width <= orva::maxImageSide && size.height <= orva::maxImageSide) {
        return "";
    }
    const std::string cap = std::to_string(orva::maxImageSide);
    return "it is " + sideText(size) + " pixels, more than the " + cap + " x " + cap + " a picture may have.";
}

const char* decoderReason() {
    const char* reason = stbi_failure_reason();
    return reason != nullptr ? reason : "unknown reason";
}

} // namespace

namespace orva {

bool readImageSize(const std::string& path, ImageSize& size, std::string& problem) {
    const CheckedFile file(path, imageFile);
    if (!file.ok()) {
        problem = file.problem();
        return false;
    }
    HeaderReader reader{file.fd()};
    const stbi_io_callbacks callbacks{HeaderReader::read, HeaderReader::skip, HeaderReader::eof};
    int w = 0;
    int h = 0;
    int n = 0;
    if (stbi_info_from_callbacks(&callbacks, &reader, &w, &h, &n) == 0) {
        problem = decoderReason();
        return false;
    }
    size = {static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(n)};
    return true;
}

DecodedImage decodeImage(const std::string& path, std::uint64_t reservedBytes) {
    DecodedImage image;
    const std::string named = "Texture \"" + path + "\" could not be loaded: ";
    const FileRead read = readRegularFile(path, imageFile);
    if (!read.ok) {
        image.problem = read.opened ? "File \"" + path + "\" " + read.problem : named + read.problem;
        return image;
    }
    const auto* bytes = reinterpret_cast<const stbi_uc*>(read.content.data());
    const int length = static_cast<int>(read.content.size());
    int w = 0;
    int h = 0;
    int n = 0;
    if (stbi_info_from_memory(bytes, length, &w, &h, &n) == 0) {
        image.problem = named + decoderReason();
        return image;
    }
    const ImageSize declared{static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(n)};
    const std::string tooLarge = sizeProblem(declared);
    if (!tooLarge.empty()) {
        image.problem = named + tooLarge;
        return image;
    }
    if (reservedBytes != 0 && declared.bytes() > reservedBytes) {
        image.problem = named + "it is now " + sideText(declared) + " pixels (" + sizeText(declared.bytes()) +
                        " decoded), more than the " + sizeText(reservedBytes) + " it was weighed at.";
        return image;
    }

    DecodeBudget decoding;
    decoding.limit = 2 * read.content.size() + fixedRoom + bytesPerPixel * declared.width * declared.height;
    budget = &decoding;
    image.pixels = stbi_load_from_memory(bytes, length, &w, &h, &n, 0);
    budget = nullptr;
    image.peakBytes = decoding.peak;

    if (image.pixels == nullptr) {
        image.problem = named + (decoding.exceeded ? "its data unpacks to more than its " + sideText(declared) +
                                                         " pixels need."
                                                   : std::string(decoderReason()));
        return image;
    }
    image.size = {static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(n)};
    return image;
}

} // namespace orva
