#include "rendering/PngReader.h"

#include "rendering/DecodeBudget.h"
#include "rendering/PictureInput.h"

#include <png.h>

namespace orva {

namespace {

// The chunks past the header that may be kept in memory at once, and the
// largest; the engine keeps none (they are skipped), so these only bound libpng.
constexpr png_uint_32 chunkCacheMax = 32;
constexpr png_alloc_size_t chunkMallocMax = png_alloc_size_t{1} << 20;

// Warnings (a damaged ancillary chunk, data past the last row) are dropped:
// the picture decodes, and libpng is never let print them.
void ignoreWarning(png_structp, png_const_charp) {}

png_voidp allocate(png_structp png, png_alloc_size_t size) {
    return static_cast<DecodeBudget*>(png_get_mem_ptr(png))->allocate(size);
}

void release(png_structp png, png_voidp block) {
    static_cast<DecodeBudget*>(png_get_mem_ptr(png))->release(block);
}

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           bytes[3];
}

} // namespace

PngReader::PngReader(PictureInput& input, DecodeBudget& budget) : input(input), budget(budget) {}

PngReader::~PngReader() {
    if (png != nullptr) {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
    budget.release(rows);
    budget.release(pixels);
}

void PngReader::onError(png_structp png, png_const_charp message) {
    static_cast<PngReader*>(png_get_error_ptr(png))->said = message;
    // Never back into libpng: it would print the message and abort.
    png_longjmp(png, 1);
}

void PngReader::readInto(png_structp png, png_bytep data, std::size_t length) {
    PictureInput& input = static_cast<PngReader*>(png_get_io_ptr(png))->input;
    for (std::size_t got = 0; got < length;) {
        const std::size_t n = input.read(data + got, length - got);
        if (n == 0) {
            png_error(png, "the file ends early");
        }
        got += n;
    }
}

bool PngReader::readHeader(ImageSize& size) {
    // The sides, from the header chunk that must come first, so that a size
    // past the cap is named even though libpng refuses it unnamed.
    std::size_t got = 0;
    const unsigned char* head = input.head(24, got);
    if (got == 24 && std::string(reinterpret_cast<const char*>(head) + 12, 4) == "IHDR") {
        size.width = bigEndian32(head + 16);
        size.height = bigEndian32(head + 20);
    }
    png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, this, onError, ignoreWarning, &budget, allocate, release);
    if (png != nullptr) {
        info = png_create_info_struct(png);
    }
    if (info == nullptr) {
        why = "libpng could not be started (out of memory).";
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        damaged("PNG", "libpng", said);
        return false;
    }
    png_set_read_fn(png, this, readInto);
    png_set_user_limits(png, maxImageSide, maxImageSide);
    png_set_chunk_cache_max(png, chunkCacheMax);
    png_set_chunk_malloc_max(png, chunkMallocMax);
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is skipped unread: no
    // text, profile or gamma is decompressed or applied.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    declared = {png_get_image_width(png, info), png_get_image_height(png, info), png_get_channels(png, info)};
    size = declared;
    if (png_get_rowbytes(png, info) != std::size_t{declared.width} * declared.channels) {
        why = "its rows do not unpack to 8 bits a channel.";
        return false;
    }
    return true;
}

unsigned char* PngReader::decode() {
    const std::size_t stride = std::size_t{declared.width} * declared.channels;
    pixels = static_cast<unsigned char*>(budget.allocate(stride * declared.height));
    rows = static_cast<unsigned char**>(budget.allocate(sizeof(unsigned char*) * declared.height));
    if (pixels == nullptr || rows == nullptr) {
        why = "its pixels could not be allocated.";
        return nullptr;
    }
    for (unsigned y = 0; y < declared.height; ++y) {
        rows[y] = pixels + y * stride;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        damaged("PNG", "libpng", said);
        return nullptr;
    }
    // Reads no further than the last row: data past it is never unpacked.
    png_read_image(png, rows);
    unsigned char* done = pixels;
    pixels = nullptr;
    return done;
}

} // namespace orva
