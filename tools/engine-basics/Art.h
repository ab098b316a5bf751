// Drawing and sound helpers shared by the generators of "assets/engine basics/": 2D distance functions,
// colours, and an Ogg Vorbis writer whose output is the same on every run.
#pragma once

#include "Shapes2D.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace art {

const std::string OUT = "assets/engine basics/";

inline Vec2 rotate(Vec2 a, double angle) {
    return {a.x * std::cos(angle) - a.y * std::sin(angle), a.x * std::sin(angle) + a.y * std::cos(angle)};
}

inline std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Distance to a circular arc running counter-clockwise from angle `from` to angle `to` (radians).
inline double arcDistance(Vec2 p, Vec2 centre, double radius, double from, double to) {
    Vec2 d = p - centre;
    double angle = std::atan2(d.y, d.x);
    while (angle < from) angle += 2 * PI;
    if (angle <= to) return std::fabs(length(d) - radius);
    Vec2 start{centre.x + radius * std::cos(from), centre.y + radius * std::sin(from)};
    Vec2 end{centre.x + radius * std::cos(to), centre.y + radius * std::sin(to)};
    return std::min(length(p - start), length(p - end));
}

inline std::vector<Vec2> regularPolygon(Vec2 centre, double radius, int sides, double turn) {
    std::vector<Vec2> points;
    for (int i = 0; i < sides; ++i) {
        double a = turn + 2 * PI * i / sides;
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "engine basics generator: %s\n", what.c_str());
    std::exit(1);
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) fail("cannot write " + path);
}

// A repeatable noise source, so generated sounds are the same on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state(seed) {}
    // Uniform in [-1, 1).
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }

private:
    std::uint32_t state;
};

namespace detail {

inline std::uint32_t oggCrc(const unsigned char* data, std::size_t size) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<std::uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// libsndfile gives each Ogg stream a serial number drawn from the clock; a fixed one (and the page
// checksums that cover it) makes the file depend on the samples alone.
inline void fixOggSerial(const std::string& path, std::uint32_t serial) {
    std::vector<unsigned char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t at = 0;
    while (at + 27 <= bytes.size()) {
        if (bytes[at] != 'O' || bytes[at + 1] != 'g' || bytes[at + 2] != 'g' || bytes[at + 3] != 'S')
            fail("unexpected Ogg page layout in " + path);
        const std::size_t segments = bytes[at + 26];
        std::size_t size = 27 + segments;
        if (at + size > bytes.size()) fail("truncated Ogg page in " + path);
        for (std::size_t i = 0; i < segments; ++i) size += bytes[at + 27 + i];
        if (at + size > bytes.size()) fail("truncated Ogg page in " + path);
        for (int i = 0; i < 4; ++i) {
            bytes[at + 14 + i] = static_cast<unsigned char>(serial >> (8 * i));
            bytes[at + 22 + i] = 0;
        }
        const std::uint32_t crc = oggCrc(&bytes[at], size);
        for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
        at += size;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write " + path);
}

} // namespace detail

// Mono Ogg Vorbis at 44.1 kHz; samples within [-1, 1].
inline void writeOgg(const std::string& name, const std::vector<float>& samples) {
    const std::string path = OUT + name;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) fail("cannot write " + name + ": " + sf_strerror(nullptr));
    const sf_count_t frames = static_cast<sf_count_t>(samples.size());
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    if (written != frames) fail("short write of " + name);
    detail::fixOggSerial(path, 0x4f525641u);
}

} // namespace art
