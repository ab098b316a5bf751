#pragma once

#include "PngFiles.h"

#include <cstddef>
#include <string>

// The PNG files of tools/picture-files for the tests, whose zlib streams are
// checked as they are made.
using picturefiles::blankImageData;
using picturefiles::PngHeader;
using picturefiles::pngChunk;
using picturefiles::pngFile;
using picturefiles::pngImageData;
using picturefiles::withChunksBeforeData;

// The zlib stream of `bytes` bytes of zeros, deflated a piece at a time: a
// few kilobytes stand for many megabytes.
std::string deflatedZeros(std::size_t bytes);

// The zlib stream of the data.
std::string deflated(const std::string& data);
