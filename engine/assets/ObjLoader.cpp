#include "assets/ObjLoader.h"

#include "core/FileUtils.h"
#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <istream>
#include <limits>
#include <map>
#include <streambuf>
#include <string_view>
#include <sys/stat.h>
#include <tiny_obj_loader.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// Material files are small: a thousand materials with every setting take some
// 300 KB. The reader keeps each material's name, so this bounds the names too.
const orva::FileKind materialFile = {"a material file", 1u << 20};

// The reader drops a quad whose position index is out of range and says so
// only in this warning, so the face never reaches our own check.
const char* const droppedFaceWarning = "Face with invalid vertex index found.";

// A stream over text held elsewhere, so the reader reads it without a copy.
class TextStream : public std::istream {
public:
    explicit TextStream(std::string& text) : std::istream(nullptr), buffer(text) { rdbuf(&buffer); }

private:
    struct Buffer : std::streambuf {
        explicit Buffer(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }
    } buffer;
};

// The lines of a text as the reader counts them: a line ends at "\n", "\r\n"
// or a lone "\r". A file may hold tens of millions of lines, so each costs
// little: one look at each byte.
class Lines {
public:
    explicit Lines(std::string_view text) : text(text) {}

    bool next(std::string_view& line) {
        if (start >= text.size()) {
            return false;
        }
        std::size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
            ++end;
        }
        line = text.substr(start, end - start);
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        return true;
    }

private:
    std::string_view text;
    std::size_t start = 0;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A line up to its comment, without the blanks that end it: a comment is never
// read as data, by our checks or by the reader.
std::string_view uncommented(std::string_view line) {
    line = line.substr(0, line.find('#'));
    std::size_t end = line.size();
    while (end > 0 && isBlank(line[end - 1])) {
        --end;
    }
    return line.substr(0, end);
}

// The words of one line, up to its comment.
class LineWords {
public:
    explicit LineWords(std::string_view line) : rest(uncommented(line)) {}

    // The next word; empty after the last.
    std::string_view next() {
        std::size_t begin = 0;
        while (begin < rest.size() && isBlank(rest[begin])) {
            ++begin;
        }
        std::size_t end = begin;
        while (end < rest.size() && !isBlank(rest[end])) {
            ++end;
        }
        const std::string_view word = rest.substr(begin, end - begin);
        rest.remove_prefix(end);
        return word;
    }

    std::size_t countRest() {
        std::size_t count = 0;
        while (!next().empty()) {
            ++count;
        }
        return count;
    }

private:
    std::string_view rest;
};

// The kinds of line the check looks at; every other line is left out.
enum class LineKind { Value, Corners, ShapeName, MaterialFiles, Other };

LineKind kindOf(std::string_view keyword) {
    if (keyword.size() == 1) {
        switch (keyword[0]) {
        case 'v':
            return LineKind::Value;
        case 'f':
        case 'l':
        case 'p':
            return LineKind::Corners;
        case 'o':
        case 'g':
            return LineKind::ShapeName;
        default:
            return LineKind::Other;
        }
    }
    if (keyword.size() == 2 && keyword[0] == 'v' && (keyword[1] == 'n' || keyword[1] == 't')) {
        return LineKind::Value;
    }
    return keyword == "mtllib" ? LineKind::MaterialFiles : LineKind::Other;
}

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

// Each distinct warning once, ours first and then the reader's, in order: the
// first few, then how many more there are. A file can make the reader warn
// once a line, so this stays linear in the warnings. The reader ends one of
// its texts with a line end and then a full stop, which lands at the start of
// the next line; it is dropped there.
std::vector<std::string> shownWarnings(const std::vector<std::string>& ours, std::string_view reader) {
    std::vector<std::string> shown;
    std::unordered_set<std::string_view> seen;
    std::size_t more = 0;
    const auto add = [&](std::string_view warning) {
        const std::size_t start = warning.find_first_not_of(". \t");
        if (start == std::string_view::npos || !seen.insert(warning.substr(start)).second) {
            return;
        }
        if (shown.size() < orva::maxObjWarningsShown) {
            shown.emplace_back(warning.substr(start));
        } else {
            ++more;
        }
    };
    for (const std::string& warning : ours) {
        add(warning);
    }
    Lines lines(reader);
    for (std::string_view line; lines.next(line);) {
        add(line);
    }
    if (more > 0) {
        shown.push_back("... and " + orva::countText(more) + (more == 1 ? " more warning." : " more warnings."));
    }
    return shown;
}

// A file the check could not read, with the system's reason (a missing file's
// own problem text says only that it could not be opened), and what to do
// when the cause is the system's.
std::string unreadProblem(const orva::FileRead& read) {
    if (!read.opened && read.error != 0) {
        return orva::withAdviceFor(
            "could not be opened for reading (" + std::string(std::strerror(read.error)) + ").", read.error);
    }
    return orva::withAdviceFor(read.problem, read.error);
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
// reader counts them. It refuses what the reader would quietly misread, and
// every file that would make more than the bounds allow; it adds up the most
// the meshes may hold; and it writes what the reader is given, so the reader
// keeps nothing the engine does not use: positions, normals, texture
// coordinates, faces, lines and points (an object of lines alone is a shape
// too), the object and group lines that end a shape (with the first word of
// their name only: names are not used) and the material files within their
// bound. Tags, skin weights, smoothing groups, material uses, curves, surfaces
// and the rest, for which the reader would keep what nobody reads, are left
// out. The message follows the file's name; "" when the text passes.
std::string screenObjText(std::string_view text, orva::ObjText& obj) {
    std::string& given = obj.content;
    given.reserve(text.size());
    std::size_t lineNumber = 0;
    std::size_t values = 0;
    std::size_t corners = 0;
    std::size_t shapes = 0;
    std::size_t libraries = 0;
    bool librariesPassedOver = false;
    // Faces, lines or points since the last "o" or "g": the reader makes a shape of them.
    bool shapePending = false;
    const auto at = [&lineNumber](const std::string& what, const char* remedy = "correct the file") {
        return ", line " + std::to_string(lineNumber) + ": " + what + "; " + remedy + ".";
    };
    // The reader copies a line it is given several times over.
    const auto tooLong = [&at](std::size_t bytes) {
        return at("a line of " + orva::countText(bytes) + " bytes, more than the " +
                  orva::countText(orva::maxObjLineBytes) + " a line may have");
    };
    Lines lines(text);
    for (std::string_view line; lines.next(line);) {
        ++lineNumber;
        LineWords words(line);
        const std::string_view keyword = words.next();
        bool keep = false;
        switch (kindOf(keyword)) {
        case LineKind::Value:
            if (++values > orva::maxObjValues) {
                return " has more than " + orva::countText(orva::maxObjValues) +
                       " positions, normals and texture coordinates; it was not read.";
            }
            for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
                if (nonFiniteNumber(word)) {
                    return at("\"" + std::string(word) + "\" is not a finite number");
                }
            }
            keep = true;
            break;
        case LineKind::Corners: {
            shapePending = true;
            std::size_t lineCorners = 0;
            for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
                ++lineCorners;
                const std::string_view index = oversizedIndex(word);
                if (!index.empty()) {
                    return at("the index \"" + std::string(index) + "\" is larger than an index can be");
                }
            }
            const bool face = keyword == "f";
            if (face && lineCorners > orva::maxFaceCorners) {
                return at("a face of " + orva::countText(lineCorners) + " corners, more than the " +
                              std::to_string(orva::maxFaceCorners) + " a face may have",
                          "split it into smaller faces");
            }
            corners += lineCorners;
            // The reader cuts a face of n corners into at most n - 2 triangles;
            // no vertex of a mesh is made but at a corner.
            if (face && lineCorners >= 3) {
                obj.most.bytes += lineCorners * sizeof(Vertex) + 3 * (lineCorners - 2) * sizeof(std::uint32_t);
            }
            if (corners > orva::maxObjCorners) {
                return " has more than " + orva::countText(orva::maxObjCorners) +
                       " corners of faces, lines and points; it was not read.";
            }
            keep = true;
            break;
        }
        case LineKind::ShapeName:
            if (shapePending) {
                shapePending = false;
                ++shapes;
                const std::string_view name = words.next();
                if (keyword.size() + 1 + name.size() > orva::maxObjLineBytes) {
                    return tooLong(keyword.size() + 1 + name.size());
                }
                given.append(keyword).append(" ").append(name);
            }
            break;
        case LineKind::MaterialFiles: {
            const std::size_t names = words.countRest();
            if (!librariesPassedOver && libraries + names <= orva::maxMaterialLibraries) {
                libraries += names;
                keep = names > 0;
            } else {
                librariesPassedOver = true;
            }
            break;
        }
        case LineKind::Other:
            break;
        }
        if (shapes + (shapePending ? 1 : 0) > orva::maxObjShapes) {
            return " has more than " + orva::countText(orva::maxObjShapes) + " shapes; it was not read.";
        }
        if (keep) {
            const std::string_view kept = uncommented(line);
            if (kept.size() > orva::maxObjLineBytes) {
                return tooLong(kept.size());
            }
            given.append(kept);
        }
        given.push_back('\n');
    }
    if (librariesPassedOver) {
        obj.warnings.push_back("Material files past the first " + std::to_string(orva::maxMaterialLibraries) +
                               " named (mtllib) were not read.");
    }
    obj.most.meshes = shapes + (shapePending ? 1 : 0);
    return "";
}

// Of a material file, only what the reader needs to count its materials: the
// lines that start one ("newmtl" and its name), without their comments. The
// engine uses no material, so their settings are never handed over.
std::string materialNames(std::string_view text, std::size_t& count) {
    std::string names;
    count = 0;
    Lines lines(text);
    for (std::string_view line; lines.next(line);) {
        LineWords words(line);
        if (words.next() == "newmtl" && !words.next().empty()) {
            names.append(uncommented(line)).push_back('\n');
            ++count;
        }
    }
    return names;
}

// Material files are read as the reader itself would read them (by their
// name, from the working folder), but only as regular files of a bounded
// size, each file once however it is named, and only while the materials of
// the OBJ file stay within their bound.
class BoundedMaterialReader : public tinyobj::MaterialReader {
public:
    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* materialMap, std::string* warnings, std::string* errors) override {
        // "m.mtl", "./m.mtl" and a link to it are one file.
        struct stat status {};
        if (::stat(name.c_str(), &status) != 0) {
            return read(name, materials, materialMap, warnings, errors);
        }
        const FileId file{status.st_dev, status.st_ino};
        const auto before = outcomes.find(file);
        if (before != outcomes.end()) {
            return before->second;
        }
        const bool taken = read(name, materials, materialMap, warnings, errors);
        outcomes.emplace(file, taken);
        return taken;
    }

private:
    using FileId = std::pair<dev_t, ino_t>;
    std::map<FileId, bool> outcomes;

    static void warn(std::string* warnings, const std::string& warning) {
        if (warnings != nullptr) {
            *warnings += warning + "\n";
        }
    }

    static bool read(const std::string& name, std::vector<tinyobj::material_t>* materials,
                     std::map<std::string, int>* materialMap, std::string* warnings, std::string* errors) {
        const orva::FileRead file = orva::readRegularFile(name, materialFile);
        if (!file.ok) {
            warn(warnings, "Material file [ " + name + " ] " + unreadProblem(file));
            return false;
        }
        std::size_t defined = 0;
        std::string names = materialNames(file.content, defined);
        // The reader keeps one material for a file that starts none.
        const std::size_t kept = std::max<std::size_t>(defined, 1);
        if (kept > orva::maxObjMaterials - std::min(materials->size(), orva::maxObjMaterials)) {
            warn(warnings, "Material file [ " + name + " ] would take the materials past the " +
                               orva::countText(orva::maxObjMaterials) + " an OBJ file may have; it was not read.");
            return false;
        }
        TextStream stream(names);
        tinyobj::LoadMtl(materialMap, materials, &stream, warnings, errors);
        return true;
    }
};

bool hasTriangles(const std::vector<tinyobj::shape_t>& shapes) {
    return std::any_of(shapes.begin(), shapes.end(),
                       [](const tinyobj::shape_t& shape) { return !shape.mesh.indices.empty(); });
}

// A corner's position, normal and texture coordinate, as one key.
struct Corner {
    int position;
    int normal;
    int texcoord;

    bool operator==(const Corner& other) const {
        return position == other.position && normal == other.normal && texcoord == other.texcoord;
    }
};

struct CornerHash {
    std::size_t operator()(const Corner& corner) const {
        const auto mixed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(corner.position)) << 32) ^
                           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(corner.normal)) << 16) ^
                           static_cast<std::uint32_t>(corner.texcoord);
        return std::hash<std::uint64_t>()(mixed * 0x9E3779B97F4A7C15ull);
    }
};

// One vertex per distinct (position, normal, texture coordinate) triple, in
// order of first use, so each shape's vertices count from 0.
orva::ObjShape arraysOfShape(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape) {
    orva::ObjShape arrays;
    arrays.indices.reserve(shape.mesh.indices.size());
    std::unordered_map<Corner, std::uint32_t, CornerHash> vertexOfCorner;
    for (const tinyobj::index_t& index : shape.mesh.indices) {
        const Corner corner{index.vertex_index, index.normal_index, index.texcoord_index};
        const auto vertex = static_cast<std::uint32_t>(arrays.vertices.size());
        const auto found = vertexOfCorner.emplace(corner, vertex);
        arrays.indices.push_back(found.first->second);
        if (!found.second) {
            continue;
        }
        const float* position = &attrib.vertices[3 * static_cast<std::size_t>(index.vertex_index)];
        Vertex made(position[0], position[1], position[2], 1.0f, 1.0f, 1.0f, 1.0f);
        if (index.normal_index != -1) {
            const float* normal = &attrib.normals[3 * static_cast<std::size_t>(index.normal_index)];
            made.nx = normal[0];
            made.ny = normal[1];
            made.nz = normal[2];
        }
        if (index.texcoord_index != -1) {
            const float* st = &attrib.texcoords[2 * static_cast<std::size_t>(index.texcoord_index)];
            // OBJ counts t upwards from the bottom row; our v runs from the top.
            made.u = st[0];
            made.v = 1.0f - st[1];
        }
        arrays.vertices.push_back(made);
    }
    return arrays;
}

} // namespace

namespace orva {

bool checkObjFile(const std::string& path, ObjText& obj, std::string& problem) {
    obj = ObjText();
    obj.path = path;
    // Read here rather than by the reader, so a device, a pipe or a file of
    // gigabytes is refused before anything is read.
    const FileRead read = readRegularFile(path, meshFile);
    if (!read.ok) {
        problem = " " + unreadProblem(read);
        return false;
    }
    problem = screenObjText(read.content, obj);
    return problem.empty();
}

ObjShapes readObjShapes(ObjText obj) {
    ObjShapes made;
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings;
    std::string error;
    {
        TextStream stream(obj.content);
        BoundedMaterialReader materialReader;
        // No vertex colours: every vertex is white.
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &error, &stream, &materialReader, true, false);
    }
    std::string().swap(obj.content);
    made.warnings = shownWarnings(obj.warnings, warnings);

    // Every check comes before the first shape, so a refusal leaves none behind.
    if (!error.empty()) {
        made.problem = ": " + withoutTrailingLineEnds(error);
        return made;
    }
    if (warnings.find(droppedFaceWarning) != std::string::npos || !indexesInside(attrib, shapes)) {
        made.problem = " indexes outside its data.";
        return made;
    }
    const std::string nonFinite = nonFiniteValue(attrib);
    if (!nonFinite.empty()) {
        made.problem = ": " + nonFinite + " is not a finite number (infinite or NaN); correct the file.";
        return made;
    }
    // Lines, points and faces of fewer than three corners make no triangles:
    // such a file is as empty as one without shapes.
    if (!hasTriangles(shapes)) {
        made.problem = " has no shape with triangles.";
        return made;
    }
    made.shapes.reserve(shapes.size());
    for (const tinyobj::shape_t& shape : shapes) {
        made.shapes.push_back(arraysOfShape(attrib, shape));
    }
    return made;
}

ObjText readObjFile(const std::string& path) {
    ObjText obj;
    std::string problem;
    if (!checkObjFile(path, obj, problem)) {
        exitWithError("OBJ file \"" + path + "\"" + problem);
    }
    return obj;
}

std::vector<TriMesh*> parseObj(ObjText obj, bool autoRelease) {
    const std::string named = "OBJ file \"" + obj.path + "\"";
    ObjShapes made = readObjShapes(std::move(obj));
    for (const std::string& warning : made.warnings) {
        Log::warn(named + ": " + warning);
    }
    if (!made.problem.empty()) {
        exitWithError(named + made.problem);
    }
    std::vector<TriMesh*> meshes;
    meshes.reserve(made.shapes.size());
    for (ObjShape& shape : made.shapes) {
        auto* mesh = new TriMesh(autoRelease);
        mesh->vertices = std::move(shape.vertices);
        mesh->indices = std::move(shape.indices);
        mesh->dirty = true;
        meshes.push_back(mesh);
    }
    return meshes;
}

std::vector<TriMesh*> loadMeshesFromObj(const std::string& path, bool autoRelease) {
    return parseObj(readObjFile(path), autoRelease);
}

} // namespace orva
