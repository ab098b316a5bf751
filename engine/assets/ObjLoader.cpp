#include "assets/ObjLoader.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#include "rendering/MeshInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <cstdint>
#include <map>
#include <sstream>
#include <string_view>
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

// The first value of the list that is not a finite number; npos when all are.
std::size_t firstNonFinite(const std::vector<tinyobj::real_t>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isfinite(values[i])) {
            return i;
        }
    }
    return std::string::npos;
}

// A position, normal or texture coordinate that is infinite (a number too
// large for a float, as "1e39") or NaN: such a vertex would be drawn across
// the scene. The answer names the list and the entry, counted from 1 as the
// file's faces count them; "" when every value is finite.
std::string nonFiniteValue(const tinyobj::attrib_t& attrib) {
    const struct {
        const std::vector<tinyobj::real_t>* values;
        std::size_t width;
        const char* what;
    } lists[] = {
        {&attrib.vertices, 3, "position (v)"},
        {&attrib.normals, 3, "normal (vn)"},
        {&attrib.texcoords, 2, "texture coordinate (vt)"},
    };
    for (const auto& list : lists) {
        const std::size_t at = firstNonFinite(*list.values);
        if (at != std::string::npos) {
            return std::string(list.what) + " " + std::to_string(at / list.width + 1);
        }
    }
    return "";
}

// The words of one line, up to a comment: a comment is never read as data.
class LineWords {
public:
    explicit LineWords(std::string_view line) : rest(line.substr(0, line.find('#'))) {}

    // The next word; empty after the last.
    std::string_view next() {
        const std::size_t begin = rest.find_first_not_of(" \t");
        if (begin == std::string_view::npos) {
            rest = {};
            return {};
        }
        const std::size_t end = std::min(rest.find_first_of(" \t", begin), rest.size());
        const std::string_view word = rest.substr(begin, end - begin);
        rest.remove_prefix(end);
        return word;
    }

private:
    std::string_view rest;
};

// True when the whole word is a number that is not finite as a float: "nan",
// "inf" (which the reader would quietly take as 0) or a value too large for a
// float (which it would take as infinite). "info" is no number at all.
bool nonFiniteNumber(std::string_view word) {
    const std::string text(word);
    char* parsed = nullptr;
    const double value = std::strtod(text.c_str(), &parsed);
    const bool wholeNumber = !text.empty() && parsed == text.c_str() + text.size();
    return wholeNumber && (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max());
}

// The first index of a corner ("7", "7/2", "7//3", "-1/2/3") with more digits
// than an int holds, which the reader would quietly turn into another index;
// empty when there is none.
std::string_view oversizedIndex(std::string_view corner) {
    while (!corner.empty()) {
        const std::size_t slash = std::min(corner.find('/'), corner.size());
        std::string_view index = corner.substr(0, slash);
        corner.remove_prefix(std::min(slash + 1, corner.size()));
        const std::string_view digits = !index.empty() && (index[0] == '-' || index[0] == '+') ? index.substr(1) : index;
        long long value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') {
                break;
            }
            value = value * 10 + (c - '0');
            if (value > std::numeric_limits<int>::max()) {
                return index;
            }
        }
    }
    return {};
}

// One pass over the file's text before the reader sees it, line by line as the
// reader counts them (a line ends at "\n", "\r\n" or a lone "\r"). It refuses
// what the reader would quietly misread, and every file that would make more
// than the bounds allow, so the reader's work and memory stay in proportion to
// a file of bounded size; and it adds up the most the meshes may hold. The
// message follows the file's name; "" when the text passes.
std::string checkObjText(const std::string& text, MeshAmount& most) {
    std::size_t lineNumber = 0;
    std::size_t values = 0;
    std::size_t corners = 0;
    std::size_t shapes = 0;
    // Faces, lines or points since the last "o" or "g": the reader makes a shape of them.
    bool shapePending = false;
    const auto at = [&lineNumber](const std::string& what, const char* remedy = "correct the file") {
        return ", line " + std::to_string(lineNumber) + ": " + what + "; " + remedy + ".";
    };
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        ++lineNumber;
        LineWords words(std::string_view(text).substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);

        const std::string_view keyword = words.next();
        if (keyword == "v" || keyword == "vn" || keyword == "vt") {
            if (++values > orva::maxObjValues) {
                return " has more than " + orva::countText(orva::maxObjValues) +
                       " positions, normals and texture coordinates; it was not read.";
            }
            for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
                if (nonFiniteNumber(word)) {
                    return at("\"" + std::string(word) + "\" is not a finite number");
                }
            }
        } else if (keyword == "f" || keyword == "l" || keyword == "p") {
            shapePending = true;
            std::size_t lineCorners = 0;
            for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
                ++lineCorners;
                const std::string_view index = oversizedIndex(word);
                if (!index.empty()) {
                    return at("the index \"" + std::string(index) + "\" is larger than an index can be");
                }
            }
            if (keyword == "f" && lineCorners > orva::maxFaceCorners) {
                return at("a face of " + orva::countText(lineCorners) + " corners, more than the " +
                              std::to_string(orva::maxFaceCorners) + " a face may have",
                          "split it into smaller faces");
            }
            corners += lineCorners;
            // The reader cuts a face of n corners into at most n - 2 triangles;
            // no vertex of a mesh is made but at a corner.
            if (keyword == "f" && lineCorners >= 3) {
                most.bytes += lineCorners * sizeof(Vertex) + 3 * (lineCorners - 2) * sizeof(std::uint32_t);
            }
            if (corners > orva::maxObjCorners) {
                return " has more than " + orva::countText(orva::maxObjCorners) +
                       " corners of faces, lines and points; it was not read.";
            }
        } else if ((keyword == "o" || keyword == "g") && shapePending) {
            shapePending = false;
            ++shapes;
        }
        if (shapes + (shapePending ? 1 : 0) > orva::maxObjShapes) {
            return " has more than " + orva::countText(orva::maxObjShapes) + " shapes; it was not read.";
        }
    }
    most.meshes = shapes + (shapePending ? 1 : 0);
    return "";
}

// Material files are read as the reader itself would read them (by their
// name, from the working folder), but only as regular files of a bounded size.
class BoundedMaterialReader : public tinyobj::MaterialReader {
public:
    bool operator()(const std::string& id, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* materialMap, std::string* warnings, std::string* errors) override {
        const orva::FileRead read = orva::readRegularFile(id, orva::meshFile);
        if (!read.ok) {
            if (warnings != nullptr) {
                *warnings += "Material file [ " + id + " ] " +
                             (read.opened ? read.problem : std::string("not found in a path : ")) + "\n";
            }
            return false;
        }
        std::istringstream stream(read.content);
        tinyobj::LoadMtl(materialMap, materials, &stream, warnings, errors);
        return true;
    }
};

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

ObjText readObjFile(const std::string& path) {
    ObjText obj;
    obj.path = path;
    const std::string named = "OBJ file \"" + path + "\"";
    // Read here rather than by the reader, so a device, a pipe or a file of
    // gigabytes is refused before anything is read.
    orva::FileRead read = orva::readRegularFile(path, orva::meshFile);
    if (!read.ok) {
        exitWithError(read.opened ? named + " " + read.problem : named + ": Cannot open file [" + path + "]");
    }
    const std::string refused = checkObjText(read.content, obj.most);
    if (!refused.empty()) {
        exitWithError(named + refused);
    }
    obj.content = std::move(read.content);
    return obj;
}

std::vector<TriMesh*> parseObj(ObjText obj, bool autoRelease) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings;
    std::string error;
    const std::string named = "OBJ file \"" + obj.path + "\"";
    {
        std::istringstream stream(std::move(obj.content));
        BoundedMaterialReader materialReader;
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &error, &stream, &materialReader, true);
    }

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
    const std::string nonFinite = nonFiniteValue(attrib);
    if (!nonFinite.empty()) {
        exitWithError(named + ": " + nonFinite + " is not a finite number (infinite or NaN); correct the file.");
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

std::vector<TriMesh*> loadMeshesFromObj(const std::string& path, bool autoRelease) {
    return parseObj(readObjFile(path), autoRelease);
}

} // namespace orva
