/*
 * Builds a working folder for the game in which shipped assets are reached through symbolic links
 * and a folder of oversized files is generated beside them. The game's two scenario files are
 * rewritten with extra entries pointing at those files. Each generator builds its bytes in memory
 * or through libsndfile and writes them out; any write or parse failure goes through fail, which
 * ends the process. The filled files are written before the scenario files that name them. The
 * counts of added entries per kind come from FilledAssets, and summary restates them.
 */
#include "FilledAssets.h"

#include "PngFiles.h"

#include "assets/ObjLoader.h"
#include "audio/OpenAL_Buffer.h"
#include "core/FileUtils.h"
#include "core/JsonUtils.h"

#include <json/value.h>
#include <json/writer.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t pictureSide = 4096;
// 48 kHz stereo to the most samples a sound may decode to: ten minutes.
constexpr int soundRate = 48000;
// A frame holds one sample per channel, so stereo halves the sample cap.
constexpr sf_count_t soundFrames = OpenAL_Buffer::maxSamples / 2;
// Within the OBJ bounds: positions and corners each just under the most
// corners, every corner a vertex of its own.
constexpr int objTriangles = orva::maxObjCorners / 3;

// Exits with status 1, leaving behind whatever files were already written.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "filled assets: %s\n", what.c_str());
    std::exit(1);
}

void writeFile(const fs::path& path, const std::string& content) {
    std::string problem;
    if (!orva::writeWholeFile(path.string(), content.data(), content.size(), &problem)) {
        fail("could not write " + path.string() + ": " + problem);
    }
}

// A blank RGBA picture at 16 bits, interlaced: its zeros deflate to a few
// hundred kilobytes.
std::string bigPicture() {
    // The fields are width, height, bit depth 16, colour type 6 (RGBA in PNG) and interlacing on.
    // deflatedZeros gives an empty optional when zlib fails.
    const picturefiles::PngHeader header{pictureSide, pictureSide, 16, 6, true};
    const std::optional<std::string> data = picturefiles::deflatedZeros(picturefiles::imageDataBytes(header));
    if (!data) {
        fail("zlib could not deflate the picture's data");
    }
    return picturefiles::pngFile(header, *data);
}

// A quiet tone, so the encoder and the decoder have samples to work on.
void writeLongSound(const fs::path& path) {
    SF_INFO info{};
    info.samplerate = soundRate;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        fail("could not write " + path.string() + ": " + sf_strerror(nullptr));
    }
    // One second of interleaved left and right samples, refilled on each pass.
    std::vector<short> chunk(2 * soundRate);
    // Each pass writes one whole second, continuing until at least soundFrames frames are written.
    // t counts from the start of the file, so the 440 Hz tone runs on unbroken across passes.
    for (sf_count_t written = 0; written < soundFrames; written += soundRate) {
        for (std::size_t frame = 0; frame < chunk.size() / 2; ++frame) {
            const double t = static_cast<double>(written + static_cast<sf_count_t>(frame)) / soundRate;
            const auto sample = static_cast<short>(3000.0 * std::sin(2.0 * M_PI * 440.0 * t));
            chunk[2 * frame] = sample;
            chunk[2 * frame + 1] = sample;
        }
        sf_writef_short(file, chunk.data(), soundRate);
    }
    sf_close(file);
}

// The shipped face, its tail filled with zeros to the cap: FreeType reads only
// the tables its directory points at.
void writeLargeFont(const fs::path& path, const fs::path& face) {
    std::ifstream in(face, std::ios::binary);
    // The whole file is read at once; empty bytes means it could not be opened or held nothing.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        fail("could not read " + face.string());
    }
    // The face is padded with zero bytes to exactly fontFile.maxBytes.
    bytes.resize(orva::fontFile.maxBytes, '\0');
    writeFile(path, bytes);
}

// A million corners, each a vertex of its own, padded with comment lines to the cap.
void writeLargeObj(const fs::path& path) {
    const std::uintmax_t objFileBytes = orva::meshFile.maxBytes;
    std::string text;
    text.reserve(objFileBytes);
    char line[96];
    for (int i = 0; i < 3 * objTriangles; ++i) {
        // For example, i = 1234 gives "v 234.5 1.25 2.75".
        std::snprintf(line, sizeof line, "v %d.5 %d.25 %d.75\n", i % 1000, i / 1000 % 1000, i % 7);
        text += line;
    }
    for (int t = 0; t < objTriangles; ++t) {
        // OBJ indices start at 1, so triangle t uses its own three vertices: t = 0 gives "f 1 2
        // 3", and no vertex is shared.
        std::snprintf(line, sizeof line, "f %d %d %d\n", 3 * t + 1, 3 * t + 2, 3 * t + 3);
        text += line;
    }
    const std::string padLine = "#" + std::string(1022, '-') + "\n";
    // Whole 1024-byte comment lines are added while at least two bytes would remain, so the final
    // line below can still hold "#" and a newline.
    while (text.size() + padLine.size() + 2 <= objFileBytes) {
        text += padLine;
    }
    const std::size_t rest = objFileBytes - text.size();
    // That line is exactly rest bytes long, which brings the file to exactly meshFile.maxBytes.
    if (rest >= 2) {
        text += "#" + std::string(rest - 2, '-') + "\n";
    }
    writeFile(path, text);
}

Json::Value entry(const std::string& type, const std::string& id, const std::string& src) {
    Json::Value value;
    value["type"] = type;
    value["id"] = id;
    value["src"] = src;
    return value;
}

// The file's own entries, then the filled ones.
void writeScenario(const fs::path& path, const fs::path& shipped) {
    Json::Value root;
    // jsoncpp creates "assets" on first access if it is missing, and append turns a null value
    // into an array.
    orva::readJsonFile(shipped.string(), root, "", [](const std::string& message) { fail(message); });
    Json::Value& assets = root["assets"];
    for (int i = 0; i < FilledAssets::textures; ++i) {
        assets.append(entry("texture", "filled-picture-" + std::to_string(i), "../filled/large.png"));
    }
    for (int i = 0; i < FilledAssets::nineSliced; ++i) {
        Json::Value sliced = entry("texture", "filled-sliced-" + std::to_string(i), "../filled/large.png");
        sliced["nineSliced"] = true;
        assets.append(sliced);
    }
    for (int i = 0; i < FilledAssets::samplers; ++i) {
        assets.append(entry("textureSampler", "filled-sampler-" + std::to_string(i), "../filled/large.def"));
    }
    for (int i = 0; i < FilledAssets::sounds; ++i) {
        Json::Value sound = entry("audio", "filled-sound-" + std::to_string(i), "../filled/long.flac");
        // Odd indices stream, so with four sounds the ones numbered 1 and 3 do.
        sound["stream"] = i % 2 == 1;
        assets.append(sound);
    }
    for (int i = 0; i < FilledAssets::fonts; ++i) {
        assets.append(entry("font", "filled-font-" + std::to_string(i), "../filled/large.ttf"));
    }
    for (int i = 0; i < FilledAssets::meshes; ++i) {
        assets.append(entry("mesh", "filled-mesh-" + std::to_string(i), "../filled/large.obj"));
    }
    // The same generated entries, with the same ids, go into both scenario files, after each
    // file's own entries.
    writeFile(path, Json::writeString(Json::StreamWriterBuilder(), root));
}

} // namespace

std::string FilledAssets::summary() {
    std::ostringstream text;
    text << "in each scenario file " << textures << " texture, " << nineSliced << " nine-sliced and " << samplers
         << " sampler pictures of " << pictureSide << " x " << pictureSide << " RGBA at 16 bits, interlaced; "
         << sounds << " stereo sounds of " << soundFrames / soundRate / 60 << " minutes at " << soundRate / 1000
         << " kHz, half streamed; " << fonts << " fonts of " << orva::sizeText(orva::fontFile.maxBytes)
         << "; " << meshes << " OBJ files of " << orva::sizeText(orva::meshFile.maxBytes) << " and "
         << orva::countText(3 * objTriangles) << " corners";
    return text.str();
}

void makeFilledAssets(const std::string& folder, const std::string& shippedAssets) {
    const fs::path root(folder);
    const fs::path shipped(shippedAssets);
    fs::create_directories(root / "data");
    fs::create_directories(root / "assets" / "filled");
    // create_directories and create_symlink report failure by throwing rather than through fail.
    writeFile(root / "data" / "config.json", R"({"resolution": {"x": 1280, "y": 720}})");
    // The folders of the asset types are folders here, so that "../filled"
    // from them leads to ours rather than to the shipped one.
    for (const auto& item : fs::directory_iterator(shipped)) {
        const std::string name = item.path().filename().string();
        // These two are written anew below, so they are not linked.
        if (name == "scenario.json" || name == "buildings.json") {
            continue;
        }
        if (name == "textures" || name == "audio" || name == "fonts" || name == "meshes") {
            fs::create_directories(root / "assets" / name);
            for (const auto& file : fs::directory_iterator(item.path())) {
                fs::create_symlink(file.path(), root / "assets" / name / file.path().filename());
            }
        } else {
            fs::create_symlink(item.path(), root / "assets" / name);
        }
    }
    const fs::path filled = root / "assets" / "filled";
    writeFile(filled / "large.png", bigPicture());
    // The 4096 here repeats pictureSide, so the two must change together.
    writeFile(filled / "large.def", R"({"t": "large.png", "u": 0, "v": 0, "w": 4096, "h": 4096})");
    writeLongSound(filled / "long.flac");
    writeLargeFont(filled / "large.ttf", shipped / "fonts" / "DejaVuSansCondensed-Bold.ttf");
    writeLargeObj(filled / "large.obj");
    writeScenario(root / "assets" / "scenario.json", shipped / "scenario.json");
    writeScenario(root / "assets" / "buildings.json", shipped / "buildings.json");
}
