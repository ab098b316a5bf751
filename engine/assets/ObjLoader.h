#pragma once

#include "rendering/MeshAmount.h"

#include <cstddef>
#include <string>
#include <vector>

class TriMesh;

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

// An OBJ file read and checked but not yet parsed, with the most its meshes may
// hold, counted from its text: a mesh per shape, a vertex per corner of a face
// and three indices per triangle, so a caller can weigh it before the parse.
struct ObjText {
    std::string path;
    std::string content;
    MeshAmount most;
};

// A file that cannot be read or passes the bounds above ends the program with
// a message naming the file.
ObjText readObjFile(const std::string& path);
// One new triangle mesh per shape of the file, in file order; the caller owns
// them. The reader's warnings are passed on naming the file. A file that has no
// triangles or indexes outside its own arrays ends the program with a message
// naming the file.
std::vector<TriMesh*> parseObj(ObjText obj, bool autoRelease);
// The two in one.
std::vector<TriMesh*> loadMeshesFromObj(const std::string& path, bool autoRelease);

} // namespace orva
