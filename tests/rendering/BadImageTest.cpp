// Pictures that ask for more than the engine gives a picture, that are cut
// short, damaged or in a format or a kind of JPEG the engine does not read.
// Each is refused with one message naming the file, before the decoder holds
// more than the header's size allows; the header's own checks come first, in
// readImageSize as in the decode. Well-formed pictures of the layouts that
// need the most memory still decode within that budget, and what the decoder
// only warns of decodes (bytes it passes over with one line naming the file).

#include "BmpTgaHeader.h"
#include "FileContent.h"
#include "JpegFile.h"
#include "LogCapture.h"
#include "PngFile.h"
#include "ScratchDir.h"
#include "StandardErrorCapture.h"

#include "rendering/DecodeBudget.h"
#include "rendering/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// A JPEG whose frame header declares another size than it was made with.
std::string jpegDeclaring(unsigned width, unsigned height, std::string file = jpegFile({16, 16}).bytes) {
    const std::size_t frame = file.find("\xff\xc0");
    file[frame + 5] = static_cast<char>(height >> 8);
    file[frame + 6] = static_cast<char>(height & 0xffu);
    file[frame + 7] = static_cast<char>(width >> 8);
    file[frame + 8] = static_cast<char>(width & 0xffu);
    return file;
}

// A JPEG whose frame header names another process (its marker) or another
// precision than the 8 bits it was made with.
std::string jpegFrame(unsigned char marker, unsigned char precision) {
    std::string file = jpegFile({16, 16}).bytes;
    const std::size_t frame = file.find("\xff\xc0");
    file[frame + 1] = static_cast<char>(marker);
    file[frame + 4] = static_cast<char>(precision);
    return file;
}

// A segment of `size` bytes after its marker, as cameras and editors add (Exif,
// a colour profile, XMP), its own bytes made up: no 0xFF among them.
std::string appSegment(unsigned char marker, const std::string& name, std::size_t size) {
    std::string segment = "\xff";
    segment += static_cast<char>(marker);
    segment += static_cast<char>(size >> 8);
    segment += static_cast<char>(size & 0xffu);
    segment += name;
    for (std::size_t i = segment.size(); i < size + 2; ++i) {
        segment += static_cast<char>((i * 31 + 7) % 251);
    }
    return segment;
}

// The file with `pad` before each of its restart markers, or before the last
// one only.
std::string paddedRestarts(std::string file, const std::string& pad, bool lastOnly) {
    for (std::size_t at = file.size() - 1; at-- > 0;) {
        const auto marker = static_cast<unsigned char>(file[at + 1]);
        if (static_cast<unsigned char>(file[at]) == 0xFF && marker >= 0xD0 && marker <= 0xD7) {
            file.insert(at, pad);
            if (lastOnly) {
                break;
            }
        }
    }
    return file;
}

// A picture of 64 x 32 pixels with a restart marker after each MCU.
JpegLayout restarting(bool progressive) {
    JpegLayout layout{64, 32, 3, progressive};
    layout.restartInterval = 1;
    return layout;
}

// Where the coded data begins of the scan whose marker stands at `sos`.
std::size_t scanData(const std::string& file, std::size_t sos) {
    return sos + 2 + (static_cast<unsigned char>(file[sos + 2]) << 8 | static_cast<unsigned char>(file[sos + 3]));
}

std::string keptInput(const std::string& name) {
    return fileContent(std::string(TOWER_SOURCE_DIR) + "/tests/fuzz/inputs/picture/" + name);
}

struct Spoiled {
    const char* what;
    std::string bytes;
    std::string problem; // after "Texture \"picture\" could not be loaded: "
};

const std::string refusedAs = "Texture \"picture\" could not be loaded: ";

// What only reading the header may hold: the decoders' structures.
constexpr std::size_t headerBytes = std::size_t{64} << 10;

// Both entries refuse the file with the same message, the decode before it
// holds more than reading the header takes; returns what the decode held at most.
std::size_t expectRefusedByItsHeader(const Spoiled& c) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    scratch.write("picture", c.bytes);

    orva::ImageSize size;
    std::string problem;
    EXPECT_FALSE(orva::readImageSize("picture", size, problem));
    EXPECT_EQ(problem, refusedAs + c.problem);

    const orva::DecodedImage image = orva::decodeImage("picture");
    EXPECT_EQ(image.problem, refusedAs + c.problem);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_LT(image.peakBytes, headerBytes) << "the pixels were never asked for";
    return image.peakBytes;
}

// The decoded pixels, freed; none when the picture was refused.
std::vector<unsigned char> pixelsOf(const orva::DecodedImage& image) {
    std::vector<unsigned char> pixels;
    if (image.pixels != nullptr) {
        pixels.assign(image.pixels, image.pixels + image.size.bytes());
    }
    std::free(image.pixels);
    return pixels;
}

std::string tooLarge(const std::string& side) {
    return "it is " + side + " pixels, more than the 4096 x 4096 a picture may have.";
}

std::string cutShort(const std::string& declared) {
    return "it is " + declared + "; it may have been cut short: copy or save it again.";
}

} // namespace

TEST(BadImageTest, AHugeSizeIsRefusedByTheHeaderNamingTheFileAndTheSize) {
    const std::vector<Spoiled> cases = {
        {"a PNG of 16000 x 16000", pngFile({16000, 16000}, deflatedZeros(4096)), tooLarge("16000 x 16000")},
        {"a PNG one pixel too wide", pngFile({4097, 1}, deflatedZeros(4096)), tooLarge("4097 x 1")},
        {"a PNG wider than libpng takes", pngFile({3000000000u, 1}, ""), tooLarge("3000000000 x 1")},
        {"a BMP header of 30000 x 30000", bmpHeader(30000, 30000), tooLarge("30000 x 30000")},
        {"a top-down BMP one row too high", bmpHeader(16, 0u - 4097u), tooLarge("16 x 4097")},
        {"a TGA header of 65535 x 16", tgaHeader(65535, 16, 24, false), tooLarge("65535 x 16")},
        {"a JPEG of 8000 x 6000", jpegDeclaring(8000, 6000), tooLarge("8000 x 6000")},
        {"a JPEG past libjpeg's own limit", jpegDeclaring(65535, 2), tooLarge("65535 x 2")},
    };
    for (const Spoiled& c : cases) {
        expectRefusedByItsHeader(c);
    }
}

TEST(BadImageTest, AFileTooShortForThePixelsItStoresIsRefusedByTheHeader) {
    const std::string row16 = std::string(48, '\x7f');
    const std::vector<Spoiled> cases = {
        {"a 54-byte BMP of 4096 x 4096", bmpHeader(4096, 4096),
         cutShort("4096 x 4096 pixels, which take at least 48 MB as a BMP, but the file has only 54 bytes")},
        {"a BMP of 16 x 16 with 15 rows", bmpHeader(16, 16) + std::string(15 * 48, '\x7f'),
         cutShort("16 x 16 pixels, which take at least 822 bytes as a BMP, but the file has only 774 bytes")},
        {"an 18-byte TGA of 4096 x 4096", tgaHeader(4096, 4096, 32, false),
         cutShort("4096 x 4096 pixels, which take at least 64 MB as a TGA, but the file has only 18 bytes")},
        {"a run-length TGA of 4096 x 4096 in 1000 bytes", tgaHeader(4096, 4096, 24, true) + std::string(982, '\xff'),
         cutShort("4096 x 4096 pixels, which take at least 524306 bytes as a TGA, but the file has only 1000 "
                  "bytes")},
    };
    for (const Spoiled& c : cases) {
        expectRefusedByItsHeader(c);
    }
}

// The first 30 % of a 640 x 480 baseline JPEG.
std::string cutPhoto() {
    const std::string photo = jpegFile({640, 480}).bytes;
    return photo.substr(0, photo.size() * 3 / 10);
}

// An 800 x 600 JPEG cut at 100,000 bytes and filled with zeros to its length,
// as a download the system made room for first leaves it.
std::string zeroFilled(bool progressive) {
    const std::string photo = jpegFile({800, 600, 3, progressive}).bytes;
    EXPECT_GT(photo.size(), 150000u) << "the zeros are to stand for much of the data";
    return photo.substr(0, 100000) + std::string(photo.size() - 100000, '\0');
}

TEST(BadImageTest, AFileThatEndsBeforeItsPixelsDoIsRefused) {
    const PngHeader header{64, 64, 8, 2};
    const std::string png = pngFile(header, deflated(blankImageData(header)));
    const std::string jpeg = jpegFile({64, 64}).bytes;
    const std::string progressive = jpegFile({64, 64, 3, true}).bytes;
    // Runs of one black pixel (the worst coding) for the first 100 of 64 x 64 pixels.
    std::string runs;
    for (int i = 0; i < 100; ++i) {
        runs += {'\x80', '\0', '\0', '\0'};
    }
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a PNG cut in its data", png.substr(0, png.size() / 2)},
        {"a PNG without its last data chunk's end", png.substr(0, png.size() - 14)},
        {"a JPEG cut in its data", jpeg.substr(0, jpeg.size() / 2)},
        {"a JPEG whose scan is followed by a comment, not its end marker",
         jpeg.substr(0, jpeg.size() - 2) + std::string("\xff\xfe\0\4hi", 6)},
        {"a progressive JPEG cut in its scans", progressive.substr(0, progressive.size() * 3 / 4)},
        {"a progressive JPEG cut where its last scan begins", progressive.substr(0, progressive.rfind("\xff\xda"))},
        {"a 640 x 480 JPEG cut at 30 %", cutPhoto()},
        {"an 800 x 600 JPEG cut and filled with zeros", zeroFilled(false)},
        {"an 800 x 600 progressive JPEG cut and filled with zeros", zeroFilled(true)},
        {"a run-length TGA that ends early", tgaHeader(64, 64, 24, true) + runs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        scratch.write("picture", c.bytes);
        const orva::DecodedImage image = orva::decodeImage("picture");
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.problem, refusedAs + "the file ends before its picture does (it has " +
                                     std::to_string(c.bytes.size()) +
                                     " bytes); it may have been cut short: copy or save it again.");
    }
}

TEST(BadImageTest, AFormatTheEngineDoesNotReadIsRefusedNamingIt) {
    const auto refused = [](const std::string& format) {
        return "it is in the " + format + " format, which the engine does not read; save it as PNG or JPEG.";
    };
    const std::vector<Spoiled> cases = {
        {"a Softimage PIC that crashed the old decoder", keptInput("pic-8x8-cut-short.pic"), refused("Softimage PIC")},
        {"a GIF", "GIF89a\x10\0\x10\0\0\0\0;", refused("GIF")},
        {"a Photoshop file", std::string("8BPS\0\1", 6) + std::string(20, '\0'), refused("Photoshop (PSD)")},
        {"a Radiance picture", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16 +X 16\n", refused("Radiance HDR")},
        {"a PPM", "P6\n16 16\n255\n" + std::string(768, '\x40'), refused("netpbm (PBM, PGM, PPM or PAM)")},
        {"a WebP", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), refused("WebP")},
        {"a TIFF", std::string("II*\0\x08\0\0\0", 8), refused("TIFF")},
        {"an AVIF", std::string("\0\0\0\x1c" "ftypavif", 12), refused("HEIF or AVIF")},
        {"a web page", "<!DOCTYPE html>",
         "it is in no picture format the engine knows (it begins with the bytes 3c 21 44 4f); save it as PNG or "
         "JPEG."},
        {"an empty file", "", "the file is empty."},
    };
    for (const Spoiled& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(expectRefusedByItsHeader(c), 0u) << "no decoder was started";
    }
    // JPEGs of the kinds libjpeg does not decode, and of arithmetic coding,
    // which the engine never read: their headers are enough to tell.
    const auto jpegRefused = [](const std::string& kind) {
        return "it is " + kind + ", which the engine does not read; save it as an 8-bit JPEG or as PNG.";
    };
    const std::vector<Spoiled> jpegKinds = {
        {"an arithmetic-coded JPEG", jpegFile({16, 16, 3, false, 2, 2, true}).bytes,
         "it is an arithmetic-coded JPEG, which the engine does not read; save it again as an ordinary JPEG or as "
         "PNG."},
        {"a 12-bit JPEG", jpegFrame(0xc1, 12), jpegRefused("a 12-bit JPEG")},
        {"a 16-bit JPEG", jpegFrame(0xc0, 16), jpegRefused("a 16-bit JPEG")},
        {"a lossless JPEG", jpegFrame(0xc3, 8), jpegRefused("a lossless JPEG")},
        {"a lossless JPEG of 12 bits", jpegFrame(0xc3, 12), jpegRefused("a lossless JPEG")},
        {"a lossless arithmetic-coded JPEG", jpegFrame(0xcb, 8), jpegRefused("a lossless JPEG")},
        {"a hierarchical JPEG", jpegFrame(0xc5, 8), jpegRefused("a hierarchical JPEG")},
        {"a hierarchical progressive arithmetic-coded JPEG", jpegFrame(0xce, 8), jpegRefused("a hierarchical JPEG")},
        {"a JPEG of the process reserved for extensions", jpegFrame(0xc8, 8),
         jpegRefused("a JPEG of an unusual process (its frame marker is 0xc8)")},
    };
    for (const Spoiled& c : jpegKinds) {
        expectRefusedByItsHeader(c);
    }
}

TEST(BadImageTest, DamagedDataIsRefusedWithWhatTheDecoderSaidAndNothingPrinted) {
    const PngHeader header{16, 16, 8, 6};
    std::string badCrc = pngFile(header, deflated(blankImageData(header)));
    badCrc[badCrc.size() - 13] ^= 0x01; // the last byte of IDAT's CRC
    std::string badFilter = pngFile(header, deflated(std::string(16 * 65, '\x09')));
    std::string badMasks = bmpHeader(4, 4);
    badMasks[28] = 16; // 16 bits a pixel
    badMasks[30] = 3;  // bit fields, all three masks 0
    badMasks += std::string(12 + 4 * 8, '\0');
    badMasks[10] = 66;  // pixels after the masks
    const auto jpegDamaged = [](const std::string& said) {
        return "its JPEG data is damaged (libjpeg: \"" + said + "\"); save it again from a picture editor.";
    };
    const std::string endsEarly = jpegDamaged("Corrupt JPEG data: premature end of data segment");
    const std::string progressive = jpegFile({64, 64, 3, true}).bytes;
    // Its first component's scan only, then the end marker.
    const std::string separate =
        jpegFile({64, 64, 3, false, 1, 1, false, false, JpegInks::AdobeYcck, true}).bytes;
    const std::size_t firstData = scanData(separate, separate.find("\xff\xda"));
    const std::string firstScan = separate.substr(0, separate.find("\xff\xda", firstData)) + "\xff\xd9";
    const std::vector<Spoiled> cases = {
        {"a PNG whose data fails its CRC", badCrc,
         "its PNG data is damaged (libpng: \"IDAT: CRC error\"); save it again from a picture editor."},
        {"a PNG of an unknown row filter", badFilter,
         "its PNG data is damaged (libpng: \"bad adaptive filter value\"); save it again from a picture editor."},
        {"a JPEG whose Huffman counts pass 256", keptInput("jpeg-huffman-counts-past-256.jpg"),
         "its JPEG data is damaged (libjpeg: \"Bogus Huffman table definition\"); save it again from a picture "
         "editor."},
        {"a BMP without colour masks", badMasks,
         "its BMP data is damaged (stb_image: \"bad BMP\"); save it again from a picture editor."},
        {"a JPEG of 128 scans", jpegFile({64, 64, 1, true, 1, 1, false, true}).bytes,
         "it is a progressive JPEG of more than 100 scans; save it again from a picture editor."},
        // Data that stops at a marker before the last row, whatever the marker.
        {"a 640 x 480 JPEG cut at 30 % and ended with its end marker", cutPhoto() + "\xff\xd9", endsEarly},
        {"a 640 x 480 JPEG cut at 30 %, then a comment", cutPhoto() + std::string("\xff\xfe\0\4hi\xff\xd9", 8),
         endsEarly},
        {"a progressive JPEG cut in its scans and ended", progressive.substr(0, progressive.size() * 3 / 4) +
         "\xff\xd9", endsEarly},
        {"a header of 4096 x 4096 over the data of 256 x 256",
         jpegDeclaring(4096, 4096, jpegFile({256, 256}).bytes), endsEarly},
        {"a JPEG of a scan for each component that ends after the first", firstScan,
         "its JPEG data ends before its picture does (colour component 2 of 3 is in none of its scans); it may "
         "have been cut short: copy or save it again."},
        // No JPEG has samples of these: no kind of JPEG, but damage.
        {"a JPEG of 0 bits a sample", jpegFrame(0xc0, 0), jpegDamaged("Unsupported JPEG data precision 0")},
        {"a JPEG of 17 bits a sample", jpegFrame(0xc1, 17), jpegDamaged("Unsupported JPEG data precision 17")},
    };
    for (const Spoiled& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        scratch.write("picture", c.bytes);
        const StandardErrorCapture printed;

        const orva::DecodedImage image = orva::decodeImage("picture");

        EXPECT_EQ(image.problem, refusedAs + c.problem);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(printed.text(), "");
    }
}

namespace {

// A picture that decodes, with the file it was made from.
struct Warned {
    const char* what;
    std::string bytes;
    std::string clean;
    std::string remark; // the info line, if any
};

// The remark on bytes libjpeg passed over, as the info line gives it.
std::string passedOver(const std::string& said) {
    return "Texture \"picture\": its JPEG data has bytes between its parts, which were passed over (libjpeg: "
           "\"Corrupt JPEG data: " + said + "\"); if the picture looks wrong, save it again from a picture editor.";
}

// The picture decodes with the remark only, nothing printed; returns its
// pixels and the clean file's.
std::pair<std::vector<unsigned char>, std::vector<unsigned char>> decodedWithItsRemark(const Warned& c) {
    ScratchDir scratch;
    scratch.write("picture", c.bytes);
    scratch.write("clean", c.clean);
    const StandardErrorCapture printed;
    const LogCapture log;

    const orva::DecodedImage image = orva::decodeImage("picture");

    EXPECT_EQ(image.problem, "");
    EXPECT_EQ(printed.text(), "");
    EXPECT_EQ(log.texts(Log::Level::Info),
              c.remark.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.remark});
    const orva::DecodedImage clean = orva::decodeImage("clean");
    EXPECT_NE(clean.pixels, nullptr) << clean.problem;
    return {pixelsOf(image), pixelsOf(clean)};
}

} // namespace

TEST(BadImageTest, WhatTheDecodersOnlyWarnOfDecodesAsTheCleanFileAndNeverReachesTheTerminal) {
    const PngHeader header{16, 16, 8, 2};
    const std::string cleanPng = pngFile(header, deflated(blankImageData(header)));
    // A text chunk whose CRC is wrong, and data past the last row.
    const std::string png = withChunksBeforeData(pngFile(header, deflated(blankImageData(header) + "extra")),
                                                 pngChunk("tEXt", std::string("Title\0odd", 9), false));
    // Warnings that leave every pixel decoded: a JFIF version yet to come, and
    // a baseline picture's scan that names the parameters of a progressive
    // one, which it does not use.
    const std::string jpeg = jpegFile({16, 16}).bytes;
    std::string jfif = jpeg;
    jfif[jfif.find("JFIF") + 5] = 2;
    std::string scan = jpeg;
    const std::size_t sos = scan.find("\xff\xda");
    scan[sos + 2 + 2 + 1 + 3 * 2 + 1] = 62; // its last coefficient
    // Bytes between the parts of a file, which cameras and editors leave and
    // libjpeg passes over, and which it cannot tell from damage: a stray byte
    // between the two quantization tables or right after the start marker,
    // zeros or garbage after the last scan, bytes before restart markers,
    // bytes in two places.
    std::string strayByte = jpeg;
    strayByte.insert(jpeg.find("\xff\xdb", jpeg.find("\xff\xdb") + 2), 1, '\x5a');
    std::string afterStart = jpeg;
    afterStart.insert(2, "\x48\x5c\x01\x02\x03");
    const std::string progressive = jpegFile({56, 32, 3, true}).bytes;
    const std::string progressive64 = jpegFile({64, 64, 3, true}).bytes;
    const std::string baseline = jpegFile({56, 32}).bytes;
    const auto beforeEnd = [](std::string file, const std::string& bytes) {
        file.insert(file.size() - 2, bytes);
        return file;
    };
    // No 0xFF among them: no marker.
    std::string garbage;
    for (unsigned i = 0; i < 100; ++i) {
        garbage += static_cast<char>((i * 37 + 11) % 255);
    }
    const std::string restarts = jpegFile(restarting(true)).bytes;
    const std::string baselineRestarts = jpegFile(restarting(false)).bytes;
    std::string twoPlaces = beforeEnd(progressive, std::string(2, '\0'));
    twoPlaces.insert(2, "\x48\x5c\x01\x02\x03");
    // Segments the decoder skips, larger than a piece the file is read in
    // (16 KB): each skip of the two large ones runs past the bytes in hand,
    // the last one onto the quantization tables, which are lost to a skip one
    // byte too long.
    std::string camera = jpeg;
    camera.insert(camera.find("\xff\xdb"), appSegment(0xe1, std::string("Exif\0\0", 6), 30000) +
                                                 appSegment(0xe2, std::string("ICC_PROFILE\0\1\1", 14), 3000) +
                                                 appSegment(0xe1, std::string("http://ns.adobe.com/xap/1.0/\0", 29),
                                                            20000));
    const Warned cases[] = {
        {"a PNG with a bad text chunk and data past its rows", png, cleanPng, ""},
        {"a JPEG of a JFIF version yet to come", jfif, jpeg, ""},
        {"a baseline JPEG's scan with progressive parameters", scan, jpeg, ""},
        {"a JPEG with a stray byte before a quantization table", strayByte, jpeg,
         passedOver("1 extraneous bytes before marker 0xdb")},
        {"a JPEG with five bytes after its start marker", afterStart, jpeg,
         passedOver("5 extraneous bytes before marker 0xe0")},
        {"a progressive JPEG with two zeros before its end marker", beforeEnd(progressive, std::string(2, '\0')),
         progressive, passedOver("2 extraneous bytes before marker 0xd9")},
        // Longer than a piece the file is read in.
        {"a progressive JPEG with 40,000 zeros before its end marker",
         beforeEnd(progressive, std::string(40000, '\0')), progressive,
         passedOver("40000 extraneous bytes before marker 0xd9")},
        {"a one-scan JPEG with zeros before its end marker", beforeEnd(baseline, std::string(40, '\0')), baseline,
         passedOver("39 extraneous bytes before marker 0xd9")},
        // One-scan and progressive pictures alike.
        {"a one-scan JPEG with 100 bytes of garbage before its end marker", beforeEnd(baseline, garbage), baseline,
         passedOver("99 extraneous bytes before marker 0xd9")},
        {"a progressive JPEG with 100 bytes of garbage before its end marker", beforeEnd(progressive, garbage),
         progressive, passedOver("100 extraneous bytes before marker 0xd9")},
        {"a progressive JPEG with stray bytes before its end marker", beforeEnd(progressive64, "stray"), progressive64,
         passedOver("3 extraneous bytes before marker 0xd9")},
        // The decoder reads ahead past most of them, and libjpeg counts those
        // into its warning at the next marker it has to look for; when the
        // decoder's reading ahead finds every marker to the end, as in a small
        // picture of one scan, libjpeg drops the count and says nothing.
        {"a progressive JPEG with a zero before each restart marker",
         paddedRestarts(restarts, std::string(1, '\0'), false), restarts,
         passedOver("7 extraneous bytes before marker 0xda")},
        {"a JPEG with a stray byte before its last restart marker",
         paddedRestarts(baselineRestarts, "\x5a", true), baselineRestarts, ""},
        // Two places: the first is named.
        {"a progressive JPEG with five bytes after its start marker and two zeros before its end marker",
         twoPlaces, progressive,
         passedOver("5 extraneous bytes before marker 0xe0")},
        {"a JPEG of a camera's large segments, skipped across the pieces the file is read in", camera, jpeg, ""},
    };
    for (const Warned& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [pixels, cleanPixels] = decodedWithItsRemark(c);
        EXPECT_EQ(pixels, cleanPixels);
    }
}

TEST(BadImageTest, AByteInsideCodedDataIsRemarkedOnAndThePictureKeepsItsSize) {
    // The decoder finishes its scan short of the marker, and the bytes it
    // leaves look like bytes between the parts: its pixels differ from the
    // clean file's from there on.
    const auto withByteAt = [](std::string file, std::size_t at, char byte) {
        file.insert(at, 1, byte);
        return file;
    };
    const std::string progressive = jpegFile({56, 32, 3, true}).bytes;
    const std::size_t lastData = scanData(progressive, progressive.rfind("\xff\xda"));
    const std::string separate =
        jpegFile({64, 64, 3, false, 1, 1, false, false, JpegInks::AdobeYcck, true}).bytes;
    const std::size_t firstData = scanData(separate, separate.find("\xff\xda"));
    const Warned cases[] = {
        {"a progressive JPEG with a zero byte inside its last scan's data",
         withByteAt(progressive, (lastData + progressive.size() - 2) / 2, '\0'), progressive,
         passedOver("2 extraneous bytes before marker 0xd9")},
        {"a JPEG of a scan for each component with a byte inside the first one's data",
         withByteAt(separate, firstData + (separate.find("\xff\xc4", firstData) - firstData) * 3 / 4, '\x5a'),
         separate, passedOver("4 extraneous bytes before marker 0xc4")},
    };
    for (const Warned& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [pixels, cleanPixels] = decodedWithItsRemark(c);
        EXPECT_EQ(pixels.size(), cleanPixels.size());
    }
}

TEST(BadImageTest, DataPastWhatTheHeaderNeedsIsNeverHeld) {
    // The header's rows, then zeros unpacking to far more: 16 or 24 MB in a
    // file of a few dozen kilobytes.
    const struct {
        const char* what;
        PngHeader header;
        std::size_t unpacked;
    } cases[] = {
        {"an RGBA picture of 1024 x 1024", {1024, 1024, 8, 6}, std::size_t{24} << 20},
        {"one pixel", {1, 1}, std::size_t{16} << 20},
        {"an interlaced one of 16 bits", {64, 64, 16, 6, true}, std::size_t{16} << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        scratch.write("bomb.png", pngFile(c.header, deflatedZeros(c.unpacked)));

        const orva::DecodedImage image = orva::decodeImage("bomb.png");

        ASSERT_NE(image.pixels, nullptr) << image.problem;
        EXPECT_EQ(image.size.width, c.header.width);
        EXPECT_EQ(image.size.height, c.header.height);
        // The pixels, their row pointers and libpng's own rows and tables:
        // never the data past them.
        EXPECT_LT(image.peakBytes, image.size.bytes() + 8 * c.header.height + (std::size_t{256} << 10));
        std::free(image.pixels);
    }
}

TEST(BadImageTest, APictureThatNowDeclaresMoreThanItsEntryReservedIsRefusedUndecoded) {
    ScratchDir scratch;
    const PngHeader header{64, 32, 8, 6};
    scratch.write("grown.png", pngFile(header, deflated(blankImageData(header))));

    const orva::DecodedImage refused = orva::decodeImage("grown.png", 4);
    EXPECT_EQ(refused.problem, "Texture \"grown.png\" could not be loaded: it is now 64 x 32 pixels (8192 bytes "
                               "decoded), more than the 4 bytes it was weighed at.");
    EXPECT_EQ(refused.pixels, nullptr);
    EXPECT_LT(refused.peakBytes, headerBytes);

    const orva::DecodedImage fits = orva::decodeImage("grown.png", 64 * 32 * 4);
    EXPECT_NE(fits.pixels, nullptr);
    std::free(fits.pixels);
}

TEST(BadImageTest, TheDecodeBudgetWeighsWhatIsLiveAtOnce) {
    // Each request fits the limit alone; together they may not.
    const struct {
        const char* what;
        std::vector<long> steps; // bytes taken, or given back when negative
        std::vector<bool> granted;
        std::size_t peak;
    } cases[] = {
        {"two halves and a bit", {600, 600}, {true, false}, 600},
        {"one given back first", {600, -600, 600}, {true, true, true}, 600},
        {"up to the limit exactly", {400, 600, 1}, {true, true, false}, 1000},
        {"more than the limit alone", {1001}, {false}, 0},
        {"many small ones", {300, 300, 300, 300}, {true, true, true, false}, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        orva::DecodeBudget budget(1000);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i] < 0) {
                budget.give(static_cast<std::size_t>(-c.steps[i]));
                continue;
            }
            EXPECT_EQ(budget.take(static_cast<std::size_t>(c.steps[i])), c.granted[i]) << "step " << i;
        }
        EXPECT_EQ(budget.peak(), c.peak);
        EXPECT_EQ(budget.exceeded(), c.granted.back() == false);
    }
    // The C allocator's blocks count by their real size until they are released.
    orva::DecodeBudget budget(1 << 20);
    void* a = budget.allocate(300000);
    void* b = budget.allocate(300000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(budget.allocate(500000), nullptr);
    budget.release(a);
    void* c = budget.allocate(500000);
    EXPECT_NE(c, nullptr);
    EXPECT_GE(budget.peak(), 800000u);
    budget.release(b);
    budget.release(c);
    EXPECT_EQ(budget.live(), 0u);
}

TEST(BadImageTest, AProgressiveJpegsCoefficientsAreCountedWithItsPixels) {
    ScratchDir scratch;
    const unsigned side = 256;
    scratch.write("baseline.jpg", jpegFile({side, side, 3, false, 1, 1}).bytes);
    scratch.write("progressive.jpg", jpegFile({side, side, 3, true, 1, 1}).bytes);

    const orva::DecodedImage baseline = orva::decodeImage("baseline.jpg");
    const orva::DecodedImage progressive = orva::decodeImage("progressive.jpg");

    ASSERT_NE(baseline.pixels, nullptr);
    ASSERT_NE(progressive.pixels, nullptr);
    const std::size_t pixels = side * side * 3;
    // Two bytes for each of three full-size components' samples, held with the pixels.
    EXPECT_GT(progressive.peakBytes, pixels + 2 * pixels);
    EXPECT_LT(baseline.peakBytes, pixels + (std::size_t{1} << 20)) << "a single scan needs a few rows only";
    std::free(baseline.pixels);
    std::free(progressive.pixels);
}

TEST(BadImageTest, WellFormedPicturesOfEveryLayoutDecodeWithinTheirBudget) {
    ScratchDir scratch;
    const unsigned side = 512;
    // The PNG layouts that need the most memory to decode, made byte by byte.
    const struct {
        const char* name;
        PngHeader header;
        unsigned channels;
    } pngs[] = {
        {"rgba16-interlaced.png", {side, side, 16, 6, true}, 4},
        {"rgba8-interlaced.png", {side, side, 8, 6, true}, 4},
        {"grey-alpha16.png", {side, side, 16, 4}, 2},
        {"palette.png", {side, side, 8, 3}, 3},
        {"grey1.png", {side, side, 1, 0, true}, 1},
    };
    std::vector<std::pair<std::string, unsigned>> pictures;
    for (const auto& p : pngs) {
        scratch.write(p.name, pngFile(p.header, deflated(blankImageData(p.header))));
        pictures.emplace_back(p.name, p.channels);
    }
    // The JPEG layouts that hold the most: every component at full size,
    // progressive, four components, the widest sampling.
    const struct {
        const char* name;
        JpegLayout layout;
    } jpegs[] = {
        {"cmyk-progressive.jpg", {1024, 1024, 4, true, 1, 1}},
        {"rgb-progressive.jpg", {side, side, 3, true, 1, 1}},
        {"wide-sampling.jpg", {side, side, 3, true, 4, 2}},
        {"tall-narrow.jpg", {8, 4096, 3, true, 4, 2}},
        {"grey.jpg", {side, side, 1}},
    };
    for (const auto& j : jpegs) {
        const JpegPicture picture = jpegFile(j.layout);
        scratch.write(j.name, picture.bytes);
        pictures.emplace_back(j.name, picture.channels);
    }
    // The largest picture the game ships.
    pictures.emplace_back(std::string(TOWER_SOURCE_DIR) + "/assets/engine basics/splash-engine.png", 4);

    for (const auto& [name, channels] : pictures) {
        SCOPED_TRACE(name);
        const orva::DecodedImage image = orva::decodeImage(name);
        EXPECT_EQ(image.problem, "");
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.size.channels, channels);
        EXPECT_GT(image.peakBytes, image.size.bytes() - 1) << "the pixels themselves are counted";
        std::free(image.pixels);
    }
}
