// Loading. First the game's start-up with every kind of asset filled to the
// limits the README states, in both scenario files (made in a folder of their
// own at run time): as the game does it, ending at the first refusal, and
// going on past every refusal to the first screen; each in a process of its
// own, with its time and peak memory. Then the shipped assets: times the
// game's start-up load (the main scenario and the building definitions, every
// asset of both loaded) and prints the peak resident memory before and after
// it and what the scenarios' assets take against their budgets; then decodes
// every shipped picture, mesh and sound once more on its own and prints, per
// kind, the files, what they made, the time taken and the largest against the
// engine's bound for one file, so a change that makes loading slower or
// bigger, or a shipped asset that nears a bound, shows.
#include "MY_Game.h"
#include "MY_ResourceManager.h"

#include "BenchWindow.h"
#include "FilledAssets.h"

#include "app/Engine.h"
#include "core/Budget.h"
#include "core/Log.h"
#include "core/Step.h"
#include "assets/ObjLoader.h"
#include "audio/OpenAL_Buffer.h"
#include "rendering/ImageDecoder.h"
#include "rendering/MeshInterface.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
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

// "30 of 4,096 meshes"
std::string countOf(const orva::Budget& budget) {
    return std::to_string(budget.used()) + " of " + budget.amountText(budget.limit);
}

// What the game's assets hold against their budgets.
std::string heldText() {
    const orva::Budget& memory = orva::memoryBudget();
    char text[300];
    std::snprintf(text, sizeof text, "the game's assets hold %.1f MB of the %.0f MB they may, in %s, %s and %s",
                  megabytes(static_cast<double>(memory.used())), megabytes(static_cast<double>(memory.limit)),
                  countOf(orva::entryBudget()).c_str(), countOf(orva::textureBudget()).c_str(),
                  countOf(orva::meshBudget()).c_str());
    return text;
}

// The game's start-up in a child process in `folder`, to its first screen:
// with throwOnError as the game sets it, the first error ends it.
struct StartUp {
    bool drew = false;
    double seconds = 0;
    double peakMegabytes = 0;
    std::string firstError;
    // What the assets held at the first screen.
    std::string held;
};

StartUp startUp(const std::string& folder, bool throwOnError) {
    const std::string log = folder + (throwOnError ? "/start-as-game.log" : "/start-past-refusals.log");
    std::fflush(stdout);
    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0 || std::freopen(log.c_str(), "w", stderr) == nullptr) {
            std::_Exit(2);
        }
        Log::throwOnError = throwOnError;
        MY_Game::initializeEngine();
        new MY_ResourceManager();
        auto* game = new MY_Game();
        game->init();
        orva::updateStep();
        glfwPollEvents();
        game->update(&orva::step);
        game->draw(nullptr);
        glFinish();
        std::fprintf(stderr, "held: %s\n", heldText().c_str());
        std::_Exit(0);
    }
    StartUp run;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.seconds = (nowMs() - start) / 1000.0;
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.drew = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The first error, or what ended the start-up.
    std::ifstream in(log);
    std::string last;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("held: ", 0) == 0) {
            run.held = line.substr(6);
        }
        if (line.rfind("error: ", 0) == 0 && run.firstError.empty()) {
            run.firstError = line;
        }
        if (!line.empty()) {
            last = line;
        }
    }
    if (run.firstError.empty() && !run.drew) {
        run.firstError = last;
    }
    return run;
}

void filledLimits() {
    const std::string folder = std::filesystem::absolute("filled-limits").string();
    const double start = nowMs();
    makeFilledAssets(folder, std::filesystem::canonical("assets").string());
    std::printf("every limit filled (%s), made in %.0f ms:\n", FilledAssets::summary().c_str(), nowMs() - start);
    for (const bool asTheGame : {true, false}) {
        const StartUp run = startUp(folder, asTheGame);
        std::printf("  %s: %s after %.1f s, peak memory %.0f MB%s%s%s%s\n",
                    asTheGame ? "as the game starts" : "going on past every refusal",
                    run.drew ? "first screen" : "refused", run.seconds, run.peakMegabytes,
                    run.held.empty() ? "" : "; ", run.held.c_str(), run.firstError.empty() ? "" : "; first error: ",
                    run.firstError.c_str());
    }
    std::filesystem::remove_all(folder);
}

} // namespace

int main() {
    filledLimits();
    orva::initialize();
    const double started = peakMegabytes();
    const double start = nowMs();
    auto* resources = new MY_ResourceManager();
    const double took = nowMs() - start;
    std::printf("start-up load: %.0f ms, peak memory %.1f MB before and %.1f MB after; %s\n", took, started,
                peakMegabytes(), heldText().c_str());
    pictures();
    meshes();
    sounds();
    std::printf("peak memory at the end: %.1f MB\n", peakMegabytes());
    delete resources;
    orva::destruct();
    return 0;
}
