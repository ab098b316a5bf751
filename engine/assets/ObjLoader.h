#pragma once

#include <string>
#include <vector>

class TriMesh;

namespace orva {

// One new triangle mesh per shape of the OBJ file, in file order; the caller
// owns them. The reader's warnings are passed on naming the file. A file that
// cannot be read, has no triangles, or indexes outside its own arrays ends the
// program with a message naming the file.
std::vector<TriMesh*> loadMeshesFromObj(const std::string& path, bool autoRelease);

} // namespace orva
