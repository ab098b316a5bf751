#include "PngFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xffu));
    }
}

std::string chunk(const char* type, const std::string& data) {
    std::string out;
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
    return out;
}

int channelsOf(int colourType) {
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

// Bytes of one row of `width` pixels, its filter byte included.
std::size_t rowBytes(const PngHeader& header, std::size_t width) {
    const std::size_t bits = width * static_cast<std::size_t>(channelsOf(header.colourType) * header.bitDepth);
    return 1 + (bits + 7) / 8;
}

// Deflates what `feed` gives, one piece at a time, into a zlib stream.
template <typename Feed>
std::string deflateStream(Feed feed) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    bool finished = false;
    while (!finished) {
        std::string piece;
        const bool last = !feed(piece);
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(piece.size());
        int status = Z_OK;
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0 || (last && status != Z_STREAM_END));
        finished = last;
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

std::string deflatedZeros(std::size_t bytes) {
    const std::size_t piece = 1 << 20;
    return deflateStream([&bytes, piece](std::string& out) {
        const std::size_t n = bytes < piece ? bytes : piece;
        out.assign(n, '\0');
        bytes -= n;
        return bytes > 0;
    });
}

std::string deflated(const std::string& data) {
    return deflateStream([&data](std::string& out) {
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
    file += chunk("IHDR", ihdr);
    if (header.colourType == 3) {
        file += chunk("PLTE", std::string(3 * 256, '\x40'));
    }
    if (!zlibData.empty()) {
        file += chunk("IDAT", zlibData);
    }
    file += chunk("IEND", "");
    return file;
}

std::string blankImageData(const PngHeader& header) {
    if (!header.interlaced) {
        return std::string(rowBytes(header, header.width) * header.height, '\0');
    }
    // Adam7: seven passes over every eighth, fourth and second pixel.
    const std::size_t xStart[] = {0, 4, 0, 2, 0, 1, 0};
    const std::size_t yStart[] = {0, 0, 4, 0, 2, 0, 1};
    const std::size_t xStep[] = {8, 8, 4, 4, 2, 2, 1};
    const std::size_t yStep[] = {8, 8, 8, 4, 4, 2, 2};
    std::size_t bytes = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const std::size_t w = header.width > xStart[pass] ? (header.width - xStart[pass] + xStep[pass] - 1) / xStep[pass] : 0;
        const std::size_t h = header.height > yStart[pass] ? (header.height - yStart[pass] + yStep[pass] - 1) / yStep[pass] : 0;
        if (w > 0 && h > 0) {
            bytes += rowBytes(header, w) * h;
        }
    }
    return std::string(bytes, '\0');
}
