#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes interleaved samples through libsndfile; 16-bit PCM WAV unless another
// major format and subtype (an SF_FORMAT_* pair) is given.
void writeSoundFile(const std::string& path, int channels, int sampleRate, const std::vector<std::int16_t>& samples,
                    int format = 0);

// 1, 2, 3, ...: every sample names its own place in the file, and 0 is silence.
std::vector<std::int16_t> ramp(int count);

// Interleaved frames of a different sine on every channel, loud enough to
// survive lossy coding and never clipped.
std::vector<std::int16_t> sines(int frames, int channels);

// Keeps only the first bytes of a file.
void cutFile(const std::string& path, double keptFraction);

// Makes a FLAC file's header claim a length (in frames) it does not have.
void setFlacLength(const std::string& path, std::uint64_t frames);

// A 48 kHz mono 16-bit WAV file of silence, made sparse so that even a very
// long one costs no disk space.
void writeLongSilence(const std::string& path, std::uint32_t frames);
