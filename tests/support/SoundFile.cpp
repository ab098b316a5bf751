/*
 * Makes audio files for reader tests. libsndfile writes real WAV or other formats from generated
 * sample vectors (ramp, sines). Byte-level helpers then spoil or forge files: cutting one short,
 * rewriting a FLAC header's frame count, or putting a WAV header in front of a sparse data region.
 */
#include "SoundFile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sndfile.h>

void writeSoundFile(const std::string& path, int channels, int sampleRate, const std::vector<std::int16_t>& samples,
                    int format) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    // 0 picks 16-bit PCM WAV; any other value goes to libsndfile as given.
    info.format = format != 0 ? format : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // sf_strerror(nullptr) reports why the open failed; the ASSERT returns from this void
    // function, so nothing is written.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // sf_write_short counts samples, not frames: a stereo file of 100 frames takes a vector of
    // 200.
    EXPECT_EQ(sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size())),
              static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

std::vector<std::int16_t> ramp(int count) {
    std::vector<std::int16_t> samples(count);
    for (int i = 0; i < count; ++i) {
        // Adding 1 keeps 0 out of the ramp: with count 3 the samples are 1, 2, 3.
        samples[i] = static_cast<std::int16_t>(i + 1);
    }
    return samples;
}

std::vector<std::int16_t> sines(int frames, int channels) {
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // Channel c advances (c + 1) × 0.02 radians per frame, so no two channels match, and
            // the amplitude of 10000 stays inside the int16 range. Example: frame 50, channel 1
            // gives 10000 × sin(2.0) ≈ 9093.
            samples.push_back(static_cast<std::int16_t>(std::lround(10000.0 * std::sin(f * 0.02 * (c + 1)))));
        }
    }
    return samples;
}

void cutFile(const std::string& path, double keptFraction) {
    const auto size = std::filesystem::file_size(path);
    // The new length is truncated toward zero: a 1000-byte file kept at 0.25 becomes 250 bytes.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(static_cast<double>(size) * keptFraction));
}

void setFlacLength(const std::string& path, std::uint64_t frames) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // The whole file is read into memory, patched, then written back over itself from offset 0.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // "fLaC", the block header, then STREAMINFO: the 36-bit total ends the
    // 64-bit big-endian word at offset 18 (after rate, channels and depth).
    ASSERT_GE(bytes.size(), 26u);
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "fLaC");
    std::uint64_t word = 0;
    // Bytes 18 to 25 are assembled as one big-endian 64-bit word.
    for (int i = 18; i < 26; ++i) {
        word = word << 8 | bytes[i];
    }
    const std::uint64_t lengthBits = (std::uint64_t{1} << 36) - 1;
    // Only the low 36 bits change; a frame count above 2^36 - 1 loses its high bits.
    word = (word & ~lengthBits) | (frames & lengthBits);
    for (int i = 25; i >= 18; --i) {
        bytes[i] = static_cast<unsigned char>(word);
        word >>= 8;
    }
    // Reading to the end set eof, and clear lets the seek and the write that follow go through.
    file.clear();
    file.seekp(0);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeLongSilence(const std::string& path, std::uint32_t frames) {
    // One 16-bit mono sample per frame makes 2 bytes per frame.
    const std::uint32_t dataBytes = frames * 2;
    std::string header;
    const auto append32 = [&header](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            header += static_cast<char>(value >> (8 * i) & 0xFF);
        }
    };
    const auto append16 = [&header](std::uint16_t value) {
        header += static_cast<char>(value & 0xFF);
        header += static_cast<char>(value >> 8);
    };
    header += "RIFF";
    // The RIFF size is the file size less 8: the 36 header bytes that follow it plus the data.
    append32(36 + dataBytes);
    header += "WAVEfmt ";
    append32(16);
    append16(1); // PCM
    append16(1); // mono
    append32(48000);
    // Byte rate is the sample rate times the 2-byte block of one 16-bit channel.
    append32(48000 * 2);
    append16(2);
    append16(16);
    header += "data";
    append32(dataBytes);
    {
        std::ofstream file(path, std::ios::binary);
        file.write(header.data(), static_cast<std::streamsize>(header.size()));
    }
    // Growing the file with resize_file adds zero bytes, which are silence in 16-bit PCM, without
    // writing them.
    std::filesystem::resize_file(path, header.size() + dataBytes);
}
