#pragma once

#include <cstddef>
#include <string>
#include <vector>

// JPEG files made with libjpeg's compressor in the layouts a decoder needs the
// most memory or the most passes for, with the pixels they were made from.
// How a picture of four components is stored.
enum class JpegInks {
    AdobeYcck, // Adobe's marker, its inverted CMYK turned to YCCK
    AdobeCmyk, // Adobe's marker, its inverted CMYK as it is
    PlainCmyk, // no Adobe marker: 0 for no ink
};

struct JpegLayout {
    unsigned width;
    unsigned height;
    // 1 grey, 3 RGB (stored as YCbCr), 4 CMYK (stored as `inks` says).
    int components = 3;
    bool progressive = false;
    // The sampling of the first component; the others have 1 x 1.
    int lumaWide = 2;
    int lumaHigh = 2;
    bool arithmetic = false;
    // Progressive in 128 scans: each coefficient sent alone, then refined.
    bool manyScans = false;
    JpegInks inks = JpegInks::AdobeYcck;
    // Sequential in one scan for each component in turn.
    bool scanPerComponent = false;
    // MCUs between restart markers; 0 for none.
    unsigned restartInterval = 0;
};

struct JpegPicture {
    std::string bytes;
    // What a decoder should make of it, give or take the loss: grey for one
    // component, RGB for three and for CMYK (each colour scaled by the black,
    // its samples inverted where the Adobe marker says so).
    std::vector<unsigned char> pixels;
    unsigned channels;
};

JpegPicture jpegFile(const JpegLayout& layout);

// The mean difference of two decodings, per byte.
double meanDifference(const unsigned char* a, const unsigned char* b, std::size_t bytes);
