#pragma once

#include <cstdint>
#include <string>

// BMP and TGA headers made byte by byte, with no pixels after them, so a test
// can give a decoder exactly the size it means.

// A 54-byte BMP header of a 24-bit picture. A height past 2^31 is a negative
// one: a picture stored top row first.
std::string bmpHeader(std::uint32_t width, std::uint32_t height);

// An 18-byte TGA header of a true-colour picture (run-length coded or not).
std::string tgaHeader(unsigned width, unsigned height, unsigned bits, bool runLength);
