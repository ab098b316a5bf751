#include "rendering/ImageDecoder.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#include "rendering/DecodeBudget.h"
#include "rendering/PictureFormat.h"
#include "rendering/PictureInput.h"
#include "rendering/PictureReader.h"

#include <cstdio>
#include <memory>

namespace orva {

namespace {

// What reading a header may hold: the decoder's structures and tables.
constexpr std::size_t headerRoom = std::size_t{1} << 20;

// What a decode may hold at once: the decoded pixels; 8 bytes a pixel, room
// for a progressive JPEG's coefficients (two bytes for each sample of up to
// four full-size components); 512 bytes a column and a row, for the rows
// being unpacked and the padding of the widest sampling; and the header's room.
std::size_t decodeLimit(const ImageSize& size) {
    const std::size_t pixels = std::size_t{size.width} * size.height;
    return size.bytes() + 8 * pixels + 512 * (std::size_t{size.width} + size.height) + headerRoom;
}

std::string sideText(const ImageSize& size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

std::string named(const std::string& path) {
    return "Texture \"" + path + "\" could not be loaded: ";
}

std::string unknownFormat(const unsigned char* head, std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size && i < 4; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", head[i]);
        bytes += hex;
    }
    return "it is in no picture format the engine knows (it begins with the bytes" + bytes +
           "); save it as PNG or JPEG.";
}

// A picture file opened through one descriptor, its format found by its first
// bytes and its header read and checked: what both entries do before anything
// is decoded.
class PictureFile {
public:
    PictureFile(const std::string& path, DecodeBudget& budget)
        : path(path), budget(budget), file(path, imageFile), input(file.fd()) {
        open();
    }

    bool ok() const { return problem.empty(); }

    // Why the reader failed: the budget, the file or the data.
    std::string failure() const {
        if (budget.exceeded()) {
            const std::string what = size.width > 0 && size.height > 0 ? "a picture of " + sideText(size) + " pixels"
                                                                        : "a picture's header";
            return "its decoder asked for more memory than the " + sizeText(budget.limit()) + " " + what +
                   " may take; save it again from a picture editor.";
        }
        if (input.error() != 0) {
            return withAdviceFor("it " + couldNotRead(input.error()), input.error());
        }
        if (input.ended()) {
            return "the file ends before its picture does (it has " + sizeText(file.size()) +
                   "); it may have been cut short: copy or save it again.";
        }
        return reader->problem();
    }

    const std::string path;
    DecodeBudget& budget;
    CheckedFile file;
    PictureInput input;
    std::unique_ptr<PictureReader> reader;
    ImageSize size;
    // When not ok, the whole message, naming the file.
    std::string problem;

private:
    void open() {
        if (!file.ok()) {
            problem = withAdviceFor(file.opened() ? "File \"" + path + "\" " + file.problem()
                                                  : named(path) + file.problem(),
                                    file.errorNumber());
            return;
        }
        std::size_t got = 0;
        const unsigned char* head = input.head(pictureHeadBytes, got);
        // A read that failed says why: the file is neither empty nor of an unknown format.
        if (input.error() != 0) {
            problem = named(path) + failure();
            return;
        }
        if (got == 0) {
            problem = named(path) + "the file is empty.";
            return;
        }
        const PictureFormat format = identifyPicture(head, got);
        reader = makePictureReader(format, input, budget);
        if (reader == nullptr) {
            problem = named(path) + (format == PictureFormat::Unknown
                                         ? unknownFormat(head, got)
                                         : std::string("it is in the ") + formatName(format) +
                                               " format, which the engine does not read; save it as PNG or JPEG.");
            return;
        }
        const bool read = reader->readHeader(size);
        // The size first: a huge one is named even when the decoder refuses it.
        if (size.width > maxImageSide || size.height > maxImageSide) {
            const std::string cap = std::to_string(maxImageSide);
            problem = named(path) + "it is " + sideText(size) + " pixels, more than the " + cap + " x " + cap +
                      " a picture may have.";
            return;
        }
        if (!read) {
            problem = named(path) + failure();
            return;
        }
        const std::uint64_t least = reader->leastFileBytes();
        if (least > file.size()) {
            problem = named(path) + "it is " + sideText(size) + " pixels, which take at least " + sizeText(least) +
                      " as a " + formatName(format) + ", but the file has only " + sizeText(file.size()) +
                      "; it may have been cut short: copy or save it again.";
        }
    }
};

} // namespace

bool readImageSize(const std::string& path, ImageSize& size, std::string& problem) {
    DecodeBudget budget(headerRoom);
    const PictureFile picture(path, budget);
    if (!picture.ok()) {
        problem = picture.problem;
        return false;
    }
    size = picture.size;
    return true;
}

DecodedImage decodeImage(const std::string& path, std::uint64_t reservedBytes) {
    DecodedImage image;
    DecodeBudget budget(headerRoom);
    PictureFile picture(path, budget);
    if (!picture.ok()) {
        image.problem = picture.problem;
        image.peakBytes = budget.peak();
        return image;
    }
    const ImageSize& declared = picture.size;
    if (reservedBytes != 0 && declared.bytes() > reservedBytes) {
        image.problem = named(path) + "it is now " + sideText(declared) + " pixels (" + sizeText(declared.bytes()) +
                        " decoded), more than the " + sizeText(reservedBytes) + " it was weighed at.";
        image.peakBytes = budget.peak();
        return image;
    }
    budget.setLimit(decodeLimit(declared));
    image.pixels = picture.reader->decode();
    image.peakBytes = budget.peak();
    if (image.pixels == nullptr) {
        image.problem = named(path) + picture.failure();
        return image;
    }
    image.size = declared;
    if (!picture.reader->remark().empty()) {
        Log::info("Texture \"" + path + "\": " + picture.reader->remark() + ".");
    }
    return image;
}

} // namespace orva
