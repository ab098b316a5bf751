#pragma once

#include <string>

namespace orva {

// The whole content of a file; "" (after an error) when it cannot be opened.
std::string readFile(const std::string& path);

// True when the file can be opened for reading.
bool fileExists(const std::string& path);

// True when the file exists or could be created empty.
bool createFile(const std::string& path);

// Creates one directory; false when it could not be made (an existing one is fine).
bool createDirectory(const std::string& path);

} // namespace orva
