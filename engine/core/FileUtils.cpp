#include "core/FileUtils.h"

#include "core/Log.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace orva {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        Log::error("File \"" + path + "\" could not be opened for reading.");
        return "";
    }
    Log::info("File \"" + path + "\" opened for reading.");
    std::ostringstream content;
    content << in.rdbuf();
    in.close();
    Log::info("File \"" + path + "\" read.");
    return content.str();
}

bool fileExists(const std::string& path) {
    std::ifstream in(path);
    return in.is_open();
}

bool createFile(const std::string& path) {
    if (fileExists(path)) {
        return true;
    }
    std::ofstream out(path);
    if (!out.is_open()) {
        Log::error("File \"" + path + "\" could not be created.");
        return false;
    }
    out.close();
    return true;
}

bool createDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace orva
