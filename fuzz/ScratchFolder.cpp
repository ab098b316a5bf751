#include "ScratchFolder.h"

#include "core/FileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sndfile.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fuzz {

namespace {

namespace fs = std::filesystem;

fs::path made;

void removeScratchFolder() {
    std::error_code ignored;
    fs::remove_all(made, ignored);
}

// Memory-backed where the system has it: the settings and OBJ targets write a file per input.
fs::path temporaryRoot() {
    std::error_code ignored;
    if (fs::is_directory("/dev/shm", ignored) && access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz scratch folder: %s\n", what.c_str());
    std::exit(2);
}

void writeText(const std::string& path, const std::string& text) {
    writeScratchFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// A sixteenth of a second of silence as 16-bit mono WAV, whatever the name says.
void writeStandInSound(const std::string& path) {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    if (sound == nullptr) {
        fail("cannot write " + path);
    }
    const std::vector<short> silence(500, 0);
    sf_write_short(sound, silence.data(), static_cast<sf_count_t>(silence.size()));
    sf_close(sound);
}

void layOutStandIns() {
    for (const char* folder : {"assets/engine basics", "assets/audio", "assets/fonts", "assets/meshes",
                               "assets/textures", "data"}) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) {
            fail(std::string("cannot make ") + folder);
        }
    }
    // The default mesh: only weighed, as the scenario targets make no meshes.
    writeText("assets/engine basics/Quillon2_logo.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    writeStandInSound("assets/engine basics/SCENE.ogg");
    for (const char* name : {"bgm", "btn", "turn", "floor", "build", "build2", "plus", "flood", "negative"}) {
        writeStandInSound(std::string("assets/audio/") + name + ".ogg");
    }
    // Not fonts: FreeType refuses them, after the entry has weighed and read them.
    writeText("assets/engine basics/OpenSans-Regular.ttf", "no face here\n");
    writeText("assets/fonts/DejaVuSansCondensed-Bold.ttf", "no face here\n");
}

} // namespace

void enterScratchFolder() {
    if (!made.empty()) {
        return;
    }
    std::string pattern = (temporaryRoot() / "tower-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        fail("cannot make a folder like " + pattern);
    }
    made = pattern;
    std::atexit(removeScratchFolder);
    std::error_code error;
    fs::current_path(made, error);
    if (error) {
        fail("cannot enter " + made.string());
    }
    layOutStandIns();
}

void writeScratchFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::string problem;
    if (!orva::writeWholeFile(path, data, size, &problem)) {
        fail("cannot write " + path + ": " + problem);
    }
}

} // namespace fuzz
