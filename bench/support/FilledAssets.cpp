#include "FilledAssets.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>
#include <sndfile.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t pictureSide = 4096;
// The caps of the README's Limits: a font file, an OBJ file.
constexpr std::uintmax_t fontFileBytes = std::uintmax_t{32} << 20;
constexpr std::uintmax_t objFileBytes = std::uintmax_t{64} << 20;
// Ten minutes of 48 kHz stereo: the most samples a sound may decode to.
constexpr sf_count_t soundFrames = 10LL * 60 * 48000;
// Within the OBJ bounds: positions and corners each just under a million,
// every corner a vertex of its own.
constexpr int objTriangles = 333333;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "filled assets: %s\n", what.c_str());
    std::exit(1);
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        fail("could not write " + path.string());
    }
}

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xffu));
    }
}

void appendChunk(std::string& png, const char* type, const std::string& data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    appendBigEndian(png, static_cast<std::uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// The bytes of a blank interlaced picture's image data: every row of the
// seven passes with its filter byte.
std::uint64_t interlacedDataBytes(std::uint32_t side, std::uint32_t bytesPerPixel) {
    const std::uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t bytes = 0;
    for (const auto& pass : passes) {
        const std::uint64_t width = (side - pass[0] + pass[2] - 1) / pass[2];
        const std::uint64_t height = (side - pass[1] + pass[3] - 1) / pass[3];
        if (width > 0 && height > 0) {
            bytes += height * (1 + width * bytesPerPixel);
        }
    }
    return bytes;
}

// A blank RGBA picture at 16 bits, interlaced: its zeros deflate to a few
// hundred kilobytes.
std::string bigPicture() {
    const std::uint64_t zeros = interlacedDataBytes(pictureSide, 8);
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) {
        fail("zlib would not start");
    }
    std::vector<unsigned char> in(1 << 20, 0);
    std::vector<unsigned char> out(1 << 16);
    std::string compressed;
    for (std::uint64_t left = zeros; ;) {
        const std::uint64_t piece = std::min<std::uint64_t>(left, in.size());
        left -= piece;
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(piece);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH) {
            if (status != Z_STREAM_END) {
                fail("zlib did not finish");
            }
            break;
        }
    }
    deflateEnd(&stream);

    std::string header;
    appendBigEndian(header, pictureSide);
    appendBigEndian(header, pictureSide);
    header += std::string{'\x10', '\x06', '\x00', '\x00', '\x01'}; // 16 bits, RGBA, interlaced
    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", "");
    return png;
}

// A quiet tone, so the encoder and the decoder have samples to work on.
void writeLongSound(const fs::path& path) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        fail("could not write " + path.string() + ": " + sf_strerror(nullptr));
    }
    std::vector<short> chunk(2 * 48000);
    for (sf_count_t written = 0; written < soundFrames; written += 48000) {
        for (std::size_t frame = 0; frame < chunk.size() / 2; ++frame) {
            const double t = static_cast<double>(written + static_cast<sf_count_t>(frame)) / 48000.0;
            const auto sample = static_cast<short>(3000.0 * std::sin(2.0 * M_PI * 440.0 * t));
            chunk[2 * frame] = sample;
            chunk[2 * frame + 1] = sample;
        }
        sf_writef_short(file, chunk.data(), 48000);
    }
    sf_close(file);
}

// The shipped face, its tail filled with zeros to the cap: FreeType reads only
// the tables its directory points at.
void writeLargeFont(const fs::path& path, const fs::path& face) {
    std::ifstream in(face, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        fail("could not read " + face.string());
    }
    bytes.resize(fontFileBytes, '\0');
    writeFile(path, bytes);
}

// A million corners, each a vertex of its own, padded with comment lines to the cap.
void writeLargeObj(const fs::path& path) {
    std::string text;
    text.reserve(objFileBytes);
    char line[96];
    for (int i = 0; i < 3 * objTriangles; ++i) {
        std::snprintf(line, sizeof line, "v %d.5 %d.25 %d.75\n", i % 1000, i / 1000 % 1000, i % 7);
        text += line;
    }
    for (int t = 0; t < objTriangles; ++t) {
        std::snprintf(line, sizeof line, "f %d %d %d\n", 3 * t + 1, 3 * t + 2, 3 * t + 3);
        text += line;
    }
    const std::string padLine = "#" + std::string(1022, '-') + "\n";
    while (text.size() + padLine.size() + 2 <= objFileBytes) {
        text += padLine;
    }
    const std::size_t rest = objFileBytes - text.size();
    if (rest >= 2) {
        text += "#" + std::string(rest - 2, '-') + "\n";
    }
    writeFile(path, text);
}

Json::Value readJson(const fs::path& path) {
    std::ifstream in(path);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &root, &errors)) {
        fail("could not read " + path.string() + ": " + errors);
    }
    return root;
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
    Json::Value root = readJson(shipped);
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
        sound["stream"] = i % 2 == 1;
        assets.append(sound);
    }
    for (int i = 0; i < FilledAssets::fonts; ++i) {
        assets.append(entry("font", "filled-font-" + std::to_string(i), "../filled/large.ttf"));
    }
    for (int i = 0; i < FilledAssets::meshes; ++i) {
        assets.append(entry("mesh", "filled-mesh-" + std::to_string(i), "../filled/large.obj"));
    }
    writeFile(path, Json::writeString(Json::StreamWriterBuilder(), root));
}

} // namespace

std::string FilledAssets::summary() {
    std::ostringstream text;
    text << "in each scenario file " << textures << " texture, " << nineSliced << " nine-sliced and " << samplers
         << " sampler pictures of 4096 x 4096 RGBA at 16 bits, interlaced; " << sounds
         << " ten-minute 48 kHz stereo sounds, half streamed; " << fonts << " fonts of 32 MB; " << meshes
         << " OBJ files of 64 MB and 999,999 corners";
    return text.str();
}

void makeFilledAssets(const std::string& folder, const std::string& shippedAssets) {
    const fs::path root(folder);
    const fs::path shipped(shippedAssets);
    fs::create_directories(root / "data");
    fs::create_directories(root / "assets" / "filled");
    writeFile(root / "data" / "config.json", R"({"resolution": {"x": 1280, "y": 720}})");
    // The folders of the asset types are folders here, so that "../filled"
    // from them leads to ours rather than to the shipped one.
    for (const auto& item : fs::directory_iterator(shipped)) {
        const std::string name = item.path().filename().string();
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
    writeFile(filled / "large.def", R"({"t": "large.png", "u": 0, "v": 0, "w": 4096, "h": 4096})");
    writeLongSound(filled / "long.flac");
    writeLargeFont(filled / "large.ttf", shipped / "fonts" / "DejaVuSansCondensed-Bold.ttf");
    writeLargeObj(filled / "large.obj");
    writeScenario(root / "assets" / "scenario.json", shipped / "scenario.json");
    writeScenario(root / "assets" / "buildings.json", shipped / "buildings.json");
}
