// Loading the shipped assets. Times the game's start-up load (the main
// scenario and the building definitions, every asset of both loaded) and
// prints the peak resident memory before and after it and what the scenarios'
// assets take against their budgets; then decodes every
// shipped picture, mesh and sound once more on its own and prints, per kind,
// the files, what they made, the time taken and the largest against the
// engine's bound for one file, so a change that makes loading slower or
// bigger, or a shipped asset that nears a bound, shows.
#include "MY_ResourceManager.h"

#include "BenchWindow.h"

#include "app/Engine.h"
#include "assets/ObjLoader.h"
#include "assets/Scenario.h"
#include "audio/OpenAL_Buffer.h"
#include "rendering/ImageDecoder.h"
#include "rendering/MeshInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double megabytes(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// The shipped files of the given extensions, in name order.
std::vector<std::string> shipped(std::initializer_list<const char*> extensions) {
    std::vector<std::string> files;
    for (const char* folder : {"assets/textures", "assets/meshes", "assets/audio", "assets/engine basics"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
                files.push_back(entry.path().string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void pictures() {
    const auto files = shipped({".png", ".jpg"});
    double decoded = 0;
    double largestPeak = 0;
    unsigned largestSide = 0;
    std::string largest;
    const double start = nowMs();
    for (const std::string& file : files) {
        orva::DecodedImage image = orva::decodeImage(file);
        if (image.pixels == nullptr) {
            std::printf("  %s: %s\n", file.c_str(), image.problem.c_str());
            continue;
        }
        decoded += static_cast<double>(image.size.bytes());
        largestPeak = std::max(largestPeak, static_cast<double>(image.peakBytes));
        if (std::max(image.size.width, image.size.height) > largestSide) {
            largestSide = std::max(image.size.width, image.size.height);
            largest = file;
        }
        std::free(image.pixels);
    }
    std::printf("pictures: %zu files, %.1f MB decoded, %.0f ms; largest side %u px (%s) of %u allowed; "
                "decoder's peak %.1f MB\n",
                files.size(), megabytes(decoded), nowMs() - start, largestSide, largest.c_str(), orva::maxImageSide,
                megabytes(largestPeak));
}

void meshes() {
    const auto files = shipped({".obj"});
    std::size_t vertices = 0;
    std::size_t indices = 0;
    std::size_t largest = 0;
    const double start = nowMs();
    for (const std::string& file : files) {
        std::size_t corners = 0;
        for (TriMesh* mesh : orva::loadMeshesFromObj(file, false)) {
            vertices += mesh->vertices.size();
            corners += mesh->indices.size();
            delete mesh;
        }
        indices += corners;
        largest = std::max(largest, corners);
    }
    std::printf("meshes: %zu files, %zu vertices, %zu triangle corners, %.0f ms; largest %zu triangle corners "
                "(a file may have %zu face corners)\n",
                files.size(), vertices, indices, nowMs() - start, largest, orva::maxObjCorners);
}

void sounds() {
    const auto files = shipped({".ogg", ".wav", ".flac"});
    double samples = 0;
    long long largest = 0;
    const double start = nowMs();
    for (const std::string& file : files) {
        auto* buffer = new OpenAL_Buffer(file.c_str());
        samples += buffer->sampleCount;
        largest = std::max<long long>(largest, buffer->sampleCount);
        delete buffer;
    }
    std::printf("sounds: %zu files, %.1f MB decoded, %.0f ms; largest %lld samples of %lld allowed\n",
                files.size(), megabytes(samples * OpenAL_Buffer::bytesPerSample), nowMs() - start, largest,
                OpenAL_Buffer::maxSamples);
}

} // namespace

int main() {
    orva::initialize();
    const double started = peakMegabytes();
    const double start = nowMs();
    auto* resources = new MY_ResourceManager();
    const double took = nowMs() - start;
    const Scenario& main = *MY_ResourceManager::scenario;
    const Scenario& buildings = *MY_ResourceManager::buildings;
    std::printf("start-up load: %.0f ms, peak memory %.1f MB before and %.1f MB after; the main scenario's "
                "pictures take %.1f MB decoded of %.0f MB allowed, its sounds %.1f MB of %.0f MB, its font files "
                "%.1f MB of %.0f MB\n",
                took, started, peakMegabytes(), megabytes(static_cast<double>(main.decodedPictureBytes)),
                megabytes(static_cast<double>(Scenario::maxPictureBytes)),
                megabytes(static_cast<double>(main.decodedSoundBytes)),
                megabytes(static_cast<double>(Scenario::maxSoundBytes)), megabytes(static_cast<double>(main.fontFileBytes)),
                megabytes(static_cast<double>(Scenario::maxFontFileBytes)));
    for (const Scenario* scenario : {&main, &buildings}) {
        std::printf("  meshes of %s: %llu of %llu allowed, their vertices and indices %.2f MB of %.0f MB\n",
                    scenario->src.c_str(), static_cast<unsigned long long>(scenario->meshCount),
                    static_cast<unsigned long long>(Scenario::maxMeshes),
                    megabytes(static_cast<double>(scenario->meshBytes)),
                    megabytes(static_cast<double>(Scenario::maxMeshBytes)));
    }
    pictures();
    meshes();
    sounds();
    std::printf("peak memory at the end: %.1f MB\n", peakMegabytes());
    delete resources;
    orva::destruct();
    return 0;
}
