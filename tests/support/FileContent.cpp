/*
 * Reads a whole file, unaltered by binary mode, into one string.
 */
#include "FileContent.h"

#include <fstream>
#include <iterator>

std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
