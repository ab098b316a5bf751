#include "MemoryFile.h"
#include "ScratchFolder.h"
#include "TargetEntries.h"

#include "assets/ObjLoader.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

namespace {

// The line that parts an input into the OBJ text and its material file,
// "m.mtl"; without it the material file is empty. The OBJ text is led by a
// line naming the file, so every input with a material file reads it; the
// input may name it again, in other ways. The OBJ reader looks for the files
// an OBJ names in the working folder: the scratch folder.
constexpr std::string_view materialSeparator = "\n--- m.mtl\n";
constexpr std::string_view namingLine = "mtllib m.mtl\n";

} // namespace

// An OBJ file and a material file it may name, as a mesh entry meets them:
// read and checked, then turned into the vertex and index arrays that its
// triangle meshes are made of (making those needs a GL context). What the
// check weighed before the parse must never fall short of what the parse made:
// a scenario's mesh budget is kept by that weight.
int fuzzObj(const std::uint8_t* data, std::size_t size) {
    enterScratchFolder();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(materialSeparator);
    const std::string_view obj = input.substr(0, split);
    const std::string_view material =
        split == std::string_view::npos ? std::string_view() : input.substr(split + materialSeparator.size());
    writeScratchFile("m.mtl", reinterpret_cast<const std::uint8_t*>(material.data()), material.size());
    const std::string named = std::string(namingLine).append(obj);
    const MemoryFile file(reinterpret_cast<const std::uint8_t*>(named.data()), named.size());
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
