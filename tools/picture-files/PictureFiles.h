// BMP and TGA files made byte by byte in every layout the engine's BMP and TGA
// reader takes, each with the pixels a correct reader makes of it: the seeds
// of the BMP and TGA fuzz targets, and the tests' pictures of those formats.
#pragma once

#include <string>
#include <vector>

namespace picturefiles {

// Rows of width * channels bytes, first row first.
struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    unsigned channels = 0;
    std::vector<unsigned char> pixels;
};

struct PictureFile {
    std::string name;  // the layout, as a file name: "palette-256.bmp"
    std::string bytes; // the file
    Picture decoded;   // what a reader makes of it
};

// Every BMP layout (1, 4 and 8-bit palettes; 16-bit 5-5-5 and 5-6-5; 24-bit
// bottom-up, top-down and with the old 12-byte header; 32-bit plain, and with
// alpha masks in the 108 and 124-byte headers) and every TGA layout (true
// colour, grey, grey and alpha, 16-bit and colour-mapped pictures, each stored
// as it is or run-length coded, bottom-up or top-down, with or without an
// identifier), made from an RGBA picture. Palettes are made from it by
// cutting colours down, so `decoded` differs from the source there.
std::vector<PictureFile> bmpFiles(const Picture& rgba);
std::vector<PictureFile> tgaFiles(const Picture& rgba);

} // namespace picturefiles
