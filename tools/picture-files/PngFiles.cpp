/*
 * Builds PNG files from parts. pngImageData packs samples into unfiltered scanlines pass by pass,
 * and deflated or deflatedZeros turn bytes into a zlib stream through deflateStream. pngFile wraps
 * a header and such a stream in IHDR, optional PLTE and tRNS, IDAT and IEND chunks, each framed by
 * pngChunk. imageDataBytes gives the length pngImageData would produce without building it, and
 * withChunksBeforeData splices extra chunks into a finished file. No function checks the header
 * against the data, so any mismatch can be built.
 */
#include "PngFiles.h"

#include <zlib.h>

#include <vector>

namespace picturefiles {

namespace {

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xffu));
    }
}

// Colour types 2, 4 and 6 have 3, 2 and 4 channels; every other value, including 0 and 3, gives 1.
unsigned channelsOf(int colourType) {
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// One pass over the picture: its first column and row and its steps.
struct Pass {
    unsigned x0, y0, dx, dy;
};

// Adam7: seven passes over every eighth, fourth and second pixel; or one pass
// over them all.
std::vector<Pass> passesOf(const PngHeader& header) {
    if (!header.interlaced) {
        return {{0, 0, 1, 1}};
    }
    // The seven Adam7 passes as column and row origins with their steps.
    return {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
}

// Deflates what `feed` gives, one piece at a time, into a zlib stream.
template <typename Feed>
std::optional<std::string> deflateStream(Feed feed) {
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) {
        return std::nullopt;
    }
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    bool finished = false;
    while (!finished) {
        std::string piece;
        // feed fills piece and returns false for the last piece, which is still compressed, with
        // Z_FINISH.
        const bool last = !feed(piece);
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(piece.size());
        int status = Z_OK;
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR) {
                deflateEnd(&stream);
                return std::nullopt;
            }
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0 || (last && status != Z_STREAM_END));
        finished = last;
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

std::string pngChunk(const std::string& type, const std::string& data, bool goodCrc) {
    std::string out;
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type.substr(0, 4) + data;
    out += typed;
    // The CRC covers the type and data but not the length; the type is cut to four bytes.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    // Inverting the CRC flips every bit, so a wrong checksum never matches.
    appendBigEndian(out, static_cast<std::uint32_t>(goodCrc ? crc : ~crc));
    return out;
}

std::string withChunksBeforeData(const std::string& file, const std::string& chunks) {
    const std::size_t data = file.find("IDAT");
    std::string out = file;
    // Inserts before the length field of the first "IDAT" bytes. Without them, it inserts before
    // the final 12-byte chunk, which pngFile always makes IEND.
    return out.insert(data == std::string::npos ? file.size() - 12 : data - 4, chunks);
}

std::optional<std::string> deflatedZeros(std::size_t bytes) {
    const std::size_t piece = 1 << 20;
    return deflateStream([&bytes, piece](std::string& out) {
        // Pieces of at most 1 MiB: 3 MiB takes three calls, the last returning false. Zero bytes
        // gives one empty final piece.
        const std::size_t n = bytes < piece ? bytes : piece;
        out.assign(n, '\0');
        bytes -= n;
        return bytes > 0;
    });
}

std::optional<std::string> deflated(const std::string& data) {
    return deflateStream([&data](std::string& out) {
        // The whole input goes in as a single final piece.
        out = data;
        return false;
    });
}

std::string pngFile(const PngHeader& header, const std::string& zlibData) {
    std::string ihdr;
    appendBigEndian(ihdr, header.width);
    appendBigEndian(ihdr, header.height);
    ihdr.push_back(static_cast<char>(header.bitDepth));
    ihdr.push_back(static_cast<char>(header.colourType));
    ihdr.push_back(0); // deflate
    ihdr.push_back(0); // adaptive filtering
    ihdr.push_back(static_cast<char>(header.interlaced ? 1 : 0));
    std::string file = "\x89PNG\r\n\x1a\n";
    file += pngChunk("IHDR", ihdr);
    if (header.colourType == 3) {
        // An empty palette becomes 256 entries, all bytes 0x40.
        file += pngChunk("PLTE", header.palette.empty() ? std::string(3 * 256, '\x40') : header.palette);
    }
    if (!header.transparency.empty()) {
        file += pngChunk("tRNS", header.transparency);
    }
    // Empty data leaves out IDAT, which gives a header alone.
    if (!zlibData.empty()) {
        file += pngChunk("IDAT", zlibData);
    }
    file += pngChunk("IEND", "");
    return file;
}

std::string pngImageData(const PngHeader& header,
                         const std::function<unsigned(unsigned x, unsigned y, unsigned channel)>& sample) {
    const unsigned channels = channelsOf(header.colourType);
    const unsigned depth = static_cast<unsigned>(header.bitDepth);
    std::string data;
    for (const Pass& pass : passesOf(header)) {
        // A pass with no column in the picture adds no rows; one with no row adds none through the
        // loop test.
        if (pass.x0 >= header.width) {
            continue;
        }
        for (unsigned y = pass.y0; y < header.height; y += pass.dy) {
            // Each scanline starts with filter type 0, none.
            data.push_back('\0');
            unsigned pending = 0;
            unsigned bits = 0;
            for (unsigned x = pass.x0; x < header.width; x += pass.dx) {
                for (unsigned c = 0; c < channels; ++c) {
                    const unsigned value = sample(x, y, c);
                    if (depth == 16) {
                        // 16-bit samples are stored big-endian.
                        data += {static_cast<char>(value >> 8), static_cast<char>(value & 0xffu)};
                        continue;
                    }
                    // Smaller samples are packed most significant first across channels and
                    // pixels; at depth 2 four samples fill a byte.
                    pending = (pending << depth) | value;
                    bits += depth;
                    if (bits == 8) {
                        data.push_back(static_cast<char>(pending));
                        pending = bits = 0;
                    }
                }
            }
            if (bits > 0) {
                // The row's last partial byte is left-aligned.
                data.push_back(static_cast<char>(pending << (8 - bits)));
            }
        }
    }
    return data;
}

std::string blankImageData(const PngHeader& header) {
    return pngImageData(header, [](unsigned, unsigned, unsigned) { return 0u; });
}

std::uint64_t imageDataBytes(const PngHeader& header) {
    // 64-bit arithmetic keeps the largest widths and heights from overflowing.
    const std::uint64_t sampleBits = std::uint64_t{channelsOf(header.colourType)} * header.bitDepth;
    std::uint64_t bytes = 0;
    for (const Pass& pass : passesOf(header)) {
        if (pass.x0 >= header.width || pass.y0 >= header.height) {
            continue;
        }
        // Ceiling division: width 10 in pass {4, 0, 8, 8} gives (10 - 4 + 7) / 8 = 1 column.
        const std::uint64_t columns = (std::uint64_t{header.width} - pass.x0 + pass.dx - 1) / pass.dx;
        const std::uint64_t rows = (std::uint64_t{header.height} - pass.y0 + pass.dy - 1) / pass.dy;
        // Each row costs one filter byte plus its bits rounded up to whole bytes.
        bytes += rows * (1 + (columns * sampleBits + 7) / 8);
    }
    return bytes;
}

} // namespace picturefiles
