#pragma once

#include "rendering/MeshAmount.h"
#include "rendering/MeshInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orva {

// What one OBJ file may make: the reader's work and memory grow with these, so a
// file past any of them is refused naming it. Far above any mesh the game ships.
// Positions, normals and texture coordinates ("v", "vn", "vt" lines) in all:
constexpr std::size_t maxObjValues = 1000000;
// Corners of the faces, lines and points ("f", "l", "p" lines) in all:
constexpr std::size_t maxObjCorners = 1000000;
// Shapes, and so meshes, of one file:
constexpr std::size_t maxObjShapes = 1024;
// Corners of one face: the reader splits a face into triangles in time that
// grows faster than its corners.
constexpr std::size_t maxFaceCorners = 64;
// Bytes of one line the reader is given, its comment aside: the reader copies
// a line several times over, and an object's name whole.
constexpr std::size_t maxObjLineBytes = 64 * 1024;

// Materials are read but never used, so what they may cost is small. The
// material files one OBJ file names ("mtllib"); past these the rest are passed
// over with a warning:
constexpr std::size_t maxMaterialLibraries = 16;
// The materials those files may define in all (the reader keeps some 2 KB for
// each); a file that would pass this is not read, with a warning:
constexpr std::size_t maxObjMaterials = 1024;
// Distinct warnings shown for one file; the rest are only counted.
constexpr std::size_t maxObjWarningsShown = 5;

// An OBJ file read and checked but not yet parsed, with the most its meshes may
// hold, counted from its text: a mesh per shape, a vertex per corner of a face
// and three indices per triangle, so a caller can weigh it before the parse.
struct ObjText {
    std::string path;
    // What the reader is given: the lines the engine uses, without their
    // comments. Every other line is left empty, so the reader's line numbers
    // are still the file's.
    std::string content;
    MeshAmount most;
    // What the check left out that the file's author should hear of.
    std::vector<std::string> warnings;
};

// The vertices and indices of one shape, ready for a triangle mesh.
struct ObjShape {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

// What a checked text makes: a shape per shape of the file, in file order, or
// the problem that refuses the file.
struct ObjShapes {
    std::vector<ObjShape> shapes;
    // Follows the file's name; empty when the file is whole.
    std::string problem;
    // Each distinct warning once, the first few of them, then how many more.
    std::vector<std::string> warnings;
};

// Reads and checks the file: false, with the problem following the file's
// name, when it cannot be read or passes the bounds above.
bool checkObjFile(const std::string& path, ObjText& obj, std::string& problem);
// Parses a checked text into the arrays of its shapes; no GL object is made.
ObjShapes readObjShapes(ObjText obj);

// Check and parse as the engine does them: a file that cannot be read, passes
// the bounds, has no triangles or indexes outside its own arrays ends the
// program with a message naming the file.
ObjText readObjFile(const std::string& path);
// One new triangle mesh per shape of the file, in file order; the caller owns
// them. The warnings are passed on naming the file.
std::vector<TriMesh*> parseObj(ObjText obj, bool autoRelease);
// The two in one.
std::vector<TriMesh*> loadMeshesFromObj(const std::string& path, bool autoRelease);

} // namespace orva
