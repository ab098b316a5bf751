#include "MemoryFile.h"
#include "TargetEntries.h"

#include "assets/ObjLoader.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

namespace {

// The line that parts an input into the OBJ text and its material file,
// "m.mtl"; without it the material file is empty. The OBJ text is led by a
// line naming the file, so every input with a material file reads it; the
// input may name it again, in other ways.
constexpr std::string_view materialSeparator = "\n--- m.mtl\n";
constexpr std::string_view namingLine = "mtllib m.mtl\n";

// A folder in memory holding the material file: the OBJ reader looks for the
// files an OBJ names in the working folder, so an input runs inside it.
class MaterialFolder {
public:
    MaterialFolder() {
        const std::filesystem::path memory = "/dev/shm";
        std::string pattern =
            ((std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path()) /
             "tower-fuzz-obj-XXXXXX")
                .string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            folder = pattern;
        }
    }
    ~MaterialFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    MaterialFolder(const MaterialFolder&) = delete;
    MaterialFolder& operator=(const MaterialFolder&) = delete;

    bool ready() const { return !folder.empty(); }
    const std::string& path() const { return folder; }

    bool writeMaterial(std::string_view text) const {
        const int descriptor = ::open((folder + "/m.mtl").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            return false;
        }
        bool written = true;
        while (written && !text.empty()) {
            const ssize_t n = ::write(descriptor, text.data(), text.size());
            written = n > 0;
            text.remove_prefix(written ? static_cast<std::size_t>(n) : 0);
        }
        ::close(descriptor);
        return written;
    }

private:
    std::string folder;
};

// The working folder while it lives; the one before comes back after.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        entered = previous >= 0 && ::chdir(folder.c_str()) == 0;
    }
    ~WorkingFolder() {
        if (entered && ::fchdir(previous) != 0) {
            std::abort();
        }
        if (previous >= 0) {
            ::close(previous);
        }
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    bool ok() const { return entered; }

private:
    int previous;
    bool entered = false;
};

} // namespace

// An OBJ file and a material file it may name, as a mesh entry meets them:
// read and checked, then turned into the vertex and index arrays that its
// triangle meshes are made of (making those needs a GL context). What the
// check weighed before the parse must never fall short of what the parse made:
// a scenario's mesh budget is kept by that weight.
int fuzzObj(const std::uint8_t* data, std::size_t size) {
    static const MaterialFolder materials;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(materialSeparator);
    const std::string_view obj = input.substr(0, split);
    const std::string_view material =
        split == std::string_view::npos ? std::string_view() : input.substr(split + materialSeparator.size());
    if (!materials.ready() || !materials.writeMaterial(material)) {
        return 0;
    }
    const std::string named = std::string(namingLine).append(obj);
    const MemoryFile file(reinterpret_cast<const std::uint8_t*>(named.data()), named.size());
    const WorkingFolder inside(materials.path());
    if (!inside.ok()) {
        return 0;
    }
    orva::ObjText text;
    std::string problem;
    if (!orva::checkObjFile(file.path(), text, problem)) {
        return 0;
    }
    const MeshAmount most = text.most;
    const orva::ObjShapes made = orva::readObjShapes(std::move(text));
    MeshAmount amount;
    for (const orva::ObjShape& shape : made.shapes) {
        amount.meshes += 1;
        amount.bytes += shape.vertices.size() * sizeof(Vertex) + shape.indices.size() * sizeof(std::uint32_t);
    }
    if (amount.meshes > most.meshes || amount.bytes > most.bytes) {
        std::abort();
    }
    return 0;
}

} // namespace fuzz
