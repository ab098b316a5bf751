#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes interleaved samples as a 16-bit PCM WAV file.
void writeSoundFile(const std::string& path, int channels, int sampleRate, const std::vector<std::int16_t>& samples);

// 1, 2, 3, ...: every sample names its own place in the file, and 0 is silence.
std::vector<std::int16_t> ramp(int count);
