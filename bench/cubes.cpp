// Frame times and GL calls of a field of N textured cubes at 1280 x 720, for
// each N given (100, 1000 and 5000 by default). A frame is one update, one draw
// and the buffer swap, with the swap interval 0, outside the fixed-step loop.
// Prints one block of figures per N, and a hash of the last frame's pixels so
// that two builds can be shown to draw the same picture.
#include "BenchWindow.h"
#include "CubeField.h"
#include "GLCallCounter.h"

#include "app/Game.h"
#include "core/Configuration.h"
#include "core/Step.h"
#include "core/Transform.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <stb/stb_image_write.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int frameWidth = 1280;
constexpr int frameHeight = 720;

// CPU time of this thread: the engine's own work and the driver's front end,
// without the renderer's threads, and less disturbed by a busy machine.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

void frame(Game& game) {
    orva::updateStep();
    glfwPollEvents();
    game.update(&orva::step);
    game.draw(nullptr);
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// FNV-1a over the frame just shown, read from the back buffer, which Mesa's
// software renderer keeps after the swap. With BENCH_CUBES_PNG set the frame is
// also written there as a PNG file (bottom row first) to be looked at.
std::uint64_t frameHash() {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(frameWidth) * frameHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frameWidth, frameHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (const char* path = std::getenv("BENCH_CUBES_PNG")) {
        stbi_write_png(path, frameWidth, frameHeight, 4, pixels.data(), frameWidth * 4);
    }
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : pixels) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// Counts the calls of one frame.
std::vector<std::pair<std::string, std::uint64_t>> countedFrame(Game& game, std::uint64_t& total) {
    GLCallCounter::begin();
    frame(game);
    GLCallCounter::end();
    total = GLCallCounter::total();
    return GLCallCounter::calls();
}

void measure(int count, int frames) {
    Game game("cubes", nullptr, true);
    auto* field = new CubeField(&game, count, static_cast<float>(frameWidth) / frameHeight);
    game.scenes["cubes"] = field;
    game.currentScene = field;

    for (int i = 0; i < 20; ++i) {
        frame(game);
    }
    std::vector<double> times;
    std::vector<double> cpuTimes;
    times.reserve(static_cast<std::size_t>(frames));
    cpuTimes.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double start = nowMs();
        const double cpuStart = threadCpuMs();
        frame(game);
        cpuTimes.push_back(threadCpuMs() - cpuStart);
        times.push_back(nowMs() - start);
    }

    // Per mesh: the calls of a frame with the cubes less those of the same frame without them.
    std::uint64_t withCubes = 0;
    std::uint64_t withoutCubes = 0;
    const auto callsWith = countedFrame(game, withCubes);
    field->cubes->setVisible(false);
    const auto callsWithout = countedFrame(game, withoutCubes);
    field->cubes->setVisible(true);
    frame(game);
    const std::uint64_t hash = frameHash();

    std::printf("cubes %d: frames %d, median %.2f ms, p95 %.2f ms (main thread CPU median %.2f ms), GL calls per mesh "
                "%.2f (frame %llu, without cubes %llu), pixels %016llx\n",
                count, frames, percentile(times, 0.5), percentile(times, 0.95), percentile(cpuTimes, 0.5),
                static_cast<double>(withCubes - withoutCubes) / count, static_cast<unsigned long long>(withCubes),
                static_cast<unsigned long long>(withoutCubes), static_cast<unsigned long long>(hash));
    std::printf("  per mesh:");
    for (const auto& [name, calls] : callsWith) {
        std::uint64_t base = 0;
        for (const auto& other : callsWithout) {
            if (other.first == name) {
                base = other.second;
            }
        }
        if (calls > base) {
            std::printf(" %s %.2f", name.c_str(), static_cast<double>(calls - base) / count);
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    int frames = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--frames=", 0) == 0) {
            frames = std::atoi(argument.c_str() + 9);
        } else {
            counts.push_back(std::atoi(argument.c_str()));
        }
    }
    if (counts.empty()) {
        counts = {100, 1000, 5000};
    }

    GLFWwindow* window = openBenchWindow(frameWidth, frameHeight, "cubes", {{GLFW_RESIZABLE, GLFW_FALSE}});
    if (window == nullptr) {
        return 1;
    }
    glfwSwapInterval(0);
    // The engine's configured defaults.
    orva::config.fps = 60.0;
    orva::config.scaleModeMagDefault = GL_LINEAR;
    orva::config.scaleModeMinDefault = GL_LINEAR_MIPMAP_LINEAR;
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    for (const int count : counts) {
        // About the same measuring time for each size.
        measure(count, frames > 0 ? frames : std::clamp(200000 / std::max(count, 1), 60, 400));
    }

    closeBenchWindow(window);
    return 0;
}
