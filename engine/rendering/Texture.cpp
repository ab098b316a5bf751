/*
 * Turns an image file into a GL texture under two budgets. weigh takes the memory share and the
 * GL-texture share from a picture's declared size before any decode. load reserves again when it
 * needs more, decodes into data, uploads through genTextures and uploadImage, and drops the pixels
 * unless storeData is set; settleBudget then shrinks the share to heldBytes. unload deletes the GL
 * name and settles again, so only kept pixels stay counted. bytesToHold, heldBytes and glBytes are
 * the one measure all of these compare against, and the writers encode data with stb_image_write
 * before handing the bytes to orva::writeWholeFile.
 */
#include "rendering/Texture.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#include "rendering/DrawState.h"
#include "rendering/GLState.h"
#include "rendering/ImageDecoder.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Output callback for stb_image_write: each encoded chunk is appended to the vector passed as
// context, so the whole file is in memory before anything is written.
void appendBytes(void* context, void* bytes, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* begin = static_cast<const unsigned char*>(bytes);
    out->insert(out->end(), begin, begin + size);
}

} // namespace

Texture::Texture(const std::string& src, bool storeData, bool autoRelease, bool useMipmaps)
    : NodeResource(autoRelease), src(src), storeData(storeData), useMipmaps(useMipmaps) {
    name = "Texture " + src;
}

// The GL texture goes through unload, which also settles the budget; the pixels are released with
// free, as the header requires of data.
Texture::~Texture() {
    unload();
    std::free(data);
}

GLenum Texture::formatForChannels(unsigned channels) {
    switch (channels) {
    case 1:
        return GL_RED;
    case 2:
        return GL_RG;
    case 3:
        return GL_RGB;
    case 4:
        return GL_RGBA;
    default:
        // Callers catch a const char*; genTextures relies on this throw coming before
        // glGenTextures.
        throw "Invalid number of image channels";
    }
}

void Texture::load() {
    // An already loaded texture does nothing, and a failed loadOwn leaves the node unloaded, so a
    // later load runs loadOwn again.
    if (loaded || !loadOwn()) {
        return;
    }
    NodeLoadable::load();
    // Once the node is marked loaded, heldBytes counts the GL copy and only the kept pixels, so
    // the share taken for decoding shrinks to that.
    settleBudget();
}

bool Texture::loadOwn() {
    if (!reserveToLoad()) {
        return false;
    }
    // Pixels kept from an earlier load are uploaded as they are, without reading the file again.
    if (data == nullptr) {
        loadImageData();
        // The decode failure has been reported; a texture without pixels gets no GL texture.
        if (data == nullptr) {
            return false;
        }
    }
    // The file may have changed since it was weighed: a picture of fewer bytes
    // may still need a larger GL copy (one channel then, three now). Pixels in
    // hand were reserved for; only a picture decoded now can need more.
    const std::uint64_t needed = bytesToHold({width, height, channels});
    // Unweighed textures skip this check; a weighed one asks the budget only when the new figure
    // exceeds the share it already took, and on refusal frees the freshly decoded pixels.
    if (weighed.bytes() != 0 && needed > share.amount() && !share.set(needed)) {
        const std::uint64_t weighedAt = bytesToHold(weighed);
        Log::error("Texture \"" + src + "\" is now " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels of " + std::to_string(channels) + " channels and needs " +
                   orva::sizePastText(needed, weighedAt) + ", more than the " + orva::sizeText(weighedAt) +
                   " it was weighed at, and the game's assets have no room for more; it was not loaded. Keep the "
                   "file as it was when the game started.");
        unloadImageData();
        return false;
    }
    // The upload reads data, so the pixels can be dropped only after it.
    genTextures();
    if (!storeData) {
        unloadImageData();
    }
    return true;
}

void Texture::unload() {
    if (loaded) {
        glDeleteTextures(1, &textureId);
        textureId = 0;
        // GL hands the name out again.
        DrawState::reset();
    }
    NodeLoadable::unload();
    // This runs after the node is marked unloaded, so heldBytes no longer counts the GL copy and
    // the share falls to any kept pixels.
    settleBudget();
}

bool Texture::weigh(const orva::ImageSize& declared) {
    if (!textureShare.set(glTextureCount())) {
        return false;
    }
    // The texture count is taken first; when the bytes do not fit, that count is set back to zero,
    // so a refused weigh holds nothing from either budget.
    if (!share.set(bytesToHold(declared))) {
        textureShare.set(0);
        return false;
    }
    weighed = declared;
    return true;
}

// Pixels in hand give the real size; otherwise the weighed header size stands for what decoding
// will produce.
std::uint64_t Texture::bytesToLoad() const {
    return bytesToHold(data != nullptr ? orva::ImageSize{width, height, channels} : weighed);
}

bool Texture::reserveToLoad() {
    // Unweighed textures are outside the budget, and a loaded one already holds its share.
    if (weighed.bytes() == 0 || loaded) {
        return true;
    }
    const std::uint64_t needed = bytesToLoad();
    // The share left from weighing often covers the load already, so the budget is asked only for
    // a larger figure.
    if (needed <= share.amount() || share.set(needed)) {
        return true;
    }
    Log::error((refusalName.empty() ? "Texture \"" + src + "\"" : refusalName) + " " +
               share.refusalFigures(needed) + "; it was not loaded. Use fewer or smaller pictures.");
    return false;
}

std::uint64_t Texture::bytesToHold(const orva::ImageSize& size) const {
    // Example for a 3 x 3 RGB picture without mipmaps: 27 pixel bytes + 256 GL bytes + 16384 =
    // 16667.
    return size.bytes() + glBytes(size.width, size.height, size.channels, useMipmaps) + glObjectBytes;
}

std::uint64_t Texture::heldBytes() const {
    // Unlike bytesToHold, this counts each part only while it is present, and it is the figure
    // settleBudget trims the share to.
    return (data != nullptr ? numBytes : 0) +
           (loaded ? glBytes(width, height, channels, useMipmaps) + glObjectBytes : 0);
}

std::uint64_t Texture::glBytes(unsigned width, unsigned height, unsigned channels, bool mipmaps) {
    if (width == 0 || height == 0) {
        return 0;
    }
    const std::uint64_t bytesPerPixel = channels == 3 ? 4 : channels;
    const auto padded = [bytesPerPixel](std::uint64_t w, std::uint64_t h) {
        return (w * bytesPerPixel + 63) / 64 * 64 * ((h + 3) / 4 * 4);
    };
    // Example for 3 x 3 RGB with mipmaps: rows of 12 bytes pad to 64 and three rows pad to four,
    // giving 256; the 1 x 1 level pads to 64 x 4 = 256, for a total of 512.
    std::uint64_t bytes = padded(width, height);
    // Each level halves both sides, down to one pixel.
    for (unsigned w = width, h = height; mipmaps && (w > 1 || h > 1);) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        bytes += padded(w, h);
    }
    return bytes;
}

void Texture::settleBudget() {
    if (weighed.bytes() != 0) {
        // This only ever lowers the share: min drops the peak of decoded pixels held during a load
        // and never asks the budget for more.
        share.set(std::min(share.amount(), heldBytes()));
    }
}

// Any change to the sides must go through here, so that numPixels and numBytes, which heldBytes
// reads, stay in step.
void Texture::setSize(unsigned newWidth, unsigned newHeight, unsigned newChannels) {
    width = newWidth;
    height = newHeight;
    channels = newChannels;
    numPixels = width * height;
    numBytes = numPixels * channels;
}

void Texture::loadImageData() {
    // Any earlier pixels are freed first, so a reload replaces them.
    std::free(data);
    // A weighed picture that now declares more than it was weighed at is refused undecoded.
    orva::DecodedImage image = orva::decodeImage(src, weighed.bytes());
    data = image.pixels;
    setSize(image.size.width, image.size.height, image.size.channels);
    // A null result is reported here with the decoder's message; loadOwn only checks data.
    if (data == nullptr) {
        Log::error(image.problem);
    }
}

void Texture::unloadImageData() {
    std::free(data);
    data = nullptr;
}

void Texture::genTextures() {
    // A bad channel count is refused before there is a GL name to lose.
    formatForChannels(channels);
    glGenTextures(1, &textureId);
    uploadImage();
}

void Texture::uploadImage() {
    // One format serves as both internal and source format, so the GL texture has as many channels
    // as the picture, though glBytes counts three as four.
    const GLenum format = formatForChannels(channels);
    orva::TightRows alignment(GL_UNPACK_ALIGNMENT);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, format, GL_UNSIGNED_BYTE, data);
    if (useMipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    // A new or refilled texture, bound on whichever unit was active.
    DrawState::reset();
}

// Refills the storage made by uploadImage without reallocating it, so the sides must fit within
// that upload; the mipmaps are rebuilt from the new pixels.
void Texture::uploadSubImage() {
    const GLenum format = formatForChannels(channels);
    orva::TightRows alignment(GL_UNPACK_ALIGNMENT);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), format,
                    GL_UNSIGNED_BYTE, data);
    if (useMipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    DrawState::reset();
}

std::string Texture::imagePath(const std::string& filename) {
    return "data/images/" + filename;
}

bool Texture::saveImageData(const std::string& filename, bool flipVertically, bool png) {
    const std::string path = imagePath(filename);
    std::string problem;
    // The message shows the full path under data/images/, while writeImageData takes the bare
    // name.
    const bool saved = writeImageData(filename, flipVertically, png, &problem);
    if (saved) {
        Log::info("Texture \"" + path + "\" saved");
    } else {
        Log::error("Texture \"" + path + "\" not saved (" + problem + ")");
    }
    return saved;
}

bool Texture::writeImageData(const std::string& filename, bool flipVertically, bool png, std::string* problem) {
    return writeImageFile(imagePath(filename), flipVertically, png, problem);
}

bool Texture::writeImageFile(const std::string& path, bool flipVertically, bool png, std::string* problem,
                             orva::IfPresent ifPresent, int* error) {
    // Without pixels (or with a channel count the encoders cannot take) there is
    // nothing to write; encoding would read through a null or short buffer.
    if (error != nullptr) {
        *error = 0;
    }
    const bool writable = data != nullptr && width > 0 && height > 0 && channels >= 1 && channels <= 4;
    if (!writable) {
        if (problem != nullptr) {
            *problem = "there are no pixels to write";
        }
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    // The flip swaps rows inside data itself, so kept pixels stay flipped after the write; with an
    // odd height the middle row stays in place.
    if (flipVertically) {
        for (unsigned row = 0; row < height / 2; ++row) {
            unsigned char* top = data + row * rowBytes;
            unsigned char* bottom = data + (height - 1 - row) * rowBytes;
            std::swap_ranges(top, top + rowBytes, bottom);
        }
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const int n = static_cast<int>(channels);
    std::vector<unsigned char> encoded;
    // PNG takes an explicit stride of rowBytes, matching the unpadded rows; the TGA writer assumes
    // that layout.
    const int encodedOk = png ? stbi_write_png_to_func(appendBytes, &encoded, w, h, n, data, static_cast<int>(rowBytes))
                              : stbi_write_tga_to_func(appendBytes, &encoded, w, h, n, data);
    if (encodedOk == 0) {
        if (problem != nullptr) {
            *problem = "the image could not be encoded";
        }
        return false;
    }
    // The file is touched only after a full encode, so a failed encode leaves any existing file as
    // it was.
    return orva::writeWholeFile(path, encoded.data(), encoded.size(), problem, ifPresent, error);
}
