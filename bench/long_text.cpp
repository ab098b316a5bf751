// Text layout of long texts: a text area like the build panel's description
// (248 pixels wide, word wrap, the game's font at 12 pixels) is given texts of
// 1 KB, 64 KB and 1 MB of words (or the sizes given as arguments, in bytes),
// twice each. Prints for each the lines and glyph elements laid out, the glyph
// requests (every measurement and placement asks the font once), the time of
// the first layout (new glyph elements made) and of the second (pooled ones
// reused), and the peak memory of the process so far.
#include "BenchWindow.h"
#include "LongText.h"

#include "core/Platform.h"
#include "rendering/Font.h"
#include "shaders/ComponentShaderText.h"
#include "ui/NodeUI.h"
#include "ui/TextArea.h"
#include "ui/TextLabel.h"

#include <GLFW/glfw3.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void measure(Font* font, Shader* shader, std::size_t length) {
    std::wstring text = prose(length);
    text.resize(length); // exactly the size asked for
    auto* area = new TextArea(nullptr, font, shader);
    area->setPixelWidth(248.0f);
    area->setWrapMode(TextLabel::WORD_WRAP);
    const std::uint64_t before = font->glyphRequests;
    const double start = nowMs();
    area->setText(text);
    const double first = nowMs() - start;
    const std::uint64_t requests = font->glyphRequests - before;
    const double again = nowMs();
    area->setText(text);
    const double second = nowMs() - again;
    const std::size_t glyphs = glyphsShown(*area);
    std::printf("%8zu characters: %4zu lines, %5zu glyph elements, %6llu glyph requests, first %7.1f ms, "
                "again %6.1f ms, peak memory %6.1f MB\n",
                length, area->usedLines.size(), glyphs, static_cast<unsigned long long>(requests), first, second,
                peakMegabytes());
    delete area;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> lengths;
    for (int i = 1; i < argc; ++i) {
        lengths.push_back(static_cast<std::size_t>(std::strtoull(argv[i], nullptr, 10)));
    }
    if (lengths.empty()) {
        lengths = {1u << 10, 1u << 16, 1u << 20};
    }
    GLFWwindow* window = openBenchWindow(640, 480, "long text", {{GLFW_VISIBLE, GLFW_FALSE}});
    if (window == nullptr) {
        return 1;
    }
    if (FT_Init_FreeType(&orva::freeTypeLibrary) != 0) {
        std::fprintf(stderr, "FreeType could not start\n");
        return 1;
    }

    auto* shader = new ComponentShaderText(true);
    shader->incrementReferenceCount();
    auto* font = new Font("assets/fonts/DejaVuSansCondensed-Bold.ttf", 12.0f, Font::Pixels, false);
    font->antiAliased = true;
    if (font->face == nullptr) {
        std::fprintf(stderr, "run from the repository root: the game's font was not found\n");
        return 1;
    }
    for (const std::size_t length : lengths) {
        measure(font, shader, length);
    }

    delete font;
    shader->decrementAndDelete();
    NodeUI::releaseSharedResources();
    FT_Done_FreeType(orva::freeTypeLibrary);
    orva::freeTypeLibrary = nullptr;
    closeBenchWindow(window);
    return 0;
}
