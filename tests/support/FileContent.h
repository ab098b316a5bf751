#pragma once

#include <string>

// The whole of a file, byte for byte; "" when it cannot be opened.
std::string fileContent(const std::string& path);
