#include "assets/ObjLoader.h"

#include "core/Log.h"
#include "rendering/MeshInterface.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <tiny_obj_loader.h>
#include <tuple>

namespace {

// The reader drops a quad whose position index is out of range and says so
// only in this warning, so the face never reaches our own check.
const char* const droppedFaceWarning = "Face with invalid vertex index found.";

// -1 is the reader's mark for "none" in the optional slots.
bool inRange(int index, std::size_t count, bool optional) {
    if (optional && index == -1) {
        return true;
    }
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

bool indexesInside(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes) {
    const std::size_t positions = attrib.vertices.size() / 3;
    const std::size_t normals = attrib.normals.size() / 3;
    const std::size_t texcoords = attrib.texcoords.size() / 2;
    for (const tinyobj::shape_t& shape : shapes) {
        for (const tinyobj::index_t& index : shape.mesh.indices) {
            if (!inRange(index.vertex_index, positions, false) || !inRange(index.normal_index, normals, true) ||
                !inRange(index.texcoord_index, texcoords, true)) {
                return false;
            }
        }
    }
    return true;
}

std::string withoutTrailingLineEnds(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Each distinct line of the reader's warnings, once. The reader ends one of its
// texts with a line end and then a full stop, which lands at the start of the
// next line; it is dropped there.
std::vector<std::string> warningLines(const std::string& warnings) {
    std::vector<std::string> lines;
    std::istringstream in(warnings);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t start = line.find_first_not_of(". \t\r");
        if (start == std::string::npos) {
            continue;
        }
        line = withoutTrailingLineEnds(line.substr(start));
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
            lines.push_back(line);
        }
    }
    return lines;
}

bool hasTriangles(const std::vector<tinyobj::shape_t>& shapes) {
    return std::any_of(shapes.begin(), shapes.end(),
                       [](const tinyobj::shape_t& shape) { return !shape.mesh.indices.empty(); });
}

// One vertex per distinct (position, normal, texture coordinate) triple, in
// order of first use, so each shape's vertices count from 0.
TriMesh* meshOfShape(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape, bool autoRelease) {
    auto* mesh = new TriMesh(autoRelease);
    std::map<std::tuple<int, int, int>, std::uint32_t> vertexOfTriple;
    for (const tinyobj::index_t& index : shape.mesh.indices) {
        const auto triple = std::make_tuple(index.vertex_index, index.normal_index, index.texcoord_index);
        const auto found = vertexOfTriple.find(triple);
        if (found != vertexOfTriple.end()) {
            mesh->indices.push_back(found->second);
            continue;
        }
        const auto vertex = static_cast<std::uint32_t>(mesh->vertices.size());
        vertexOfTriple.emplace(triple, vertex);

        const float* position = &attrib.vertices[3 * static_cast<std::size_t>(index.vertex_index)];
        mesh->vertices.push_back(Vertex(position[0], position[1], position[2], 1.0f, 1.0f, 1.0f, 1.0f));
        if (index.normal_index != -1) {
            const float* normal = &attrib.normals[3 * static_cast<std::size_t>(index.normal_index)];
            mesh->setNormal(vertex, normal[0], normal[1], normal[2]);
        }
        if (index.texcoord_index != -1) {
            const float* st = &attrib.texcoords[2 * static_cast<std::size_t>(index.texcoord_index)];
            // OBJ counts t upwards from the bottom row; our v runs from the top.
            mesh->setUV(vertex, st[0], 1.0f - st[1]);
        }
        mesh->indices.push_back(vertex);
    }
    mesh->dirty = true;
    return mesh;
}

} // namespace

namespace orva {

std::vector<TriMesh*> loadMeshesFromObj(const std::string& path, bool autoRelease) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings;
    std::string error;
    tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &error, path.c_str(), nullptr, true);

    const std::string named = "OBJ file \"" + path + "\"";
    for (const std::string& line : warningLines(warnings)) {
        Log::warn(named + ": " + line);
    }
    // Every check comes before the first mesh, so an ending leaves none behind.
    if (!error.empty()) {
        exitWithError(named + ": " + withoutTrailingLineEnds(error));
    }
    if (warnings.find(droppedFaceWarning) != std::string::npos || !indexesInside(attrib, shapes)) {
        exitWithError(named + " indexes outside its data.");
    }
    // Lines, points and faces of fewer than three corners make no triangles:
    // such a file is as empty as one without shapes.
    if (!hasTriangles(shapes)) {
        exitWithError(named + " has no shape with triangles.");
    }

    std::vector<TriMesh*> meshes;
    meshes.reserve(shapes.size());
    for (const tinyobj::shape_t& shape : shapes) {
        meshes.push_back(meshOfShape(attrib, shape, autoRelease));
    }
    return meshes;
}

} // namespace orva
