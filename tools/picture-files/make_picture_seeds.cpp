// Writes the seeds of the BMP and TGA fuzz targets, fuzz/seeds/bmp and
// fuzz/seeds/tga: every layout the engine's BMP and TGA reader takes, made from
// shipped pictures cut down to 16 x 16, so each seed is small. Run from the
// repository's root (scripts/make-fuzz-seeds.sh does).
#include "PictureFiles.h"

#include "core/FileUtils.h"
#include "rendering/ImageDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr unsigned side = 16;

// Every other pixel of the picture's top-left corner, as RGBA.
picturefiles::Picture shrunk(const std::string& file) {
    orva::DecodedImage image = orva::decodeImage(file);
    if (image.pixels == nullptr) {
        std::fprintf(stderr, "%s\n", image.problem.c_str());
        std::exit(1);
    }
    picturefiles::Picture out{side, side, 4, {}};
    const unsigned n = image.size.channels;
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x) {
            const unsigned sx = std::min(2 * x, image.size.width - 1);
            const unsigned sy = std::min(2 * y, image.size.height - 1);
            const unsigned char* p = image.pixels + (std::size_t{sy} * image.size.width + sx) * n;
            out.pixels.push_back(p[0]);
            out.pixels.push_back(n >= 3 ? p[1] : p[0]);
            out.pixels.push_back(n >= 3 ? p[2] : p[0]);
            out.pixels.push_back(n == 4 ? p[3] : n == 2 ? p[1] : 255);
        }
    }
    std::free(image.pixels);
    return out;
}

void write(const std::string& folder, const std::vector<picturefiles::PictureFile>& files) {
    std::filesystem::create_directories(folder);
    for (const picturefiles::PictureFile& file : files) {
        const std::string path = folder + "/" + file.name;
        std::string problem;
        if (!orva::writeWholeFile(path, file.bytes.data(), file.bytes.size(), &problem)) {
            std::fprintf(stderr, "could not write %s: %s\n", path.c_str(), problem.c_str());
            std::exit(1);
        }
    }
    std::printf("%zu seeds in %s\n", files.size(), folder.c_str());
}

} // namespace

int main() {
    // A button with alpha for the BMP seeds, a building's wall for the TGA seeds.
    write("fuzz/seeds/bmp", picturefiles::bmpFiles(shrunk("assets/textures/btn-room.png")));
    write("fuzz/seeds/tga", picturefiles::tgaFiles(shrunk("assets/textures/btn-foodcourt.png")));
    return 0;
}
