/*
 * Makes a unique folder under TOWER_TEST_TMP with mkdtemp and moves the process's working
 * directory into it. On destruction it moves back and deletes the folder with everything in it.
 * write, read and exists resolve paths against the stored folder, not the current working
 * directory.
 */
#include "ScratchDir.h"

#include "FileContent.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    fs::create_directories(TOWER_TEST_TMP);
    std::string pattern = std::string(TOWER_TEST_TMP) + "/scratch-XXXXXX";
    // mkdtemp fills in the XXXXXX inside the string's own buffer; on failure the test is marked
    // failed but construction goes on.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
    }
    folder = pattern;
    previous = fs::current_path().string();
    fs::current_path(folder);
}

ScratchDir::~ScratchDir() {
    // The error_code overloads keep the destructor from throwing when the old folder is gone or
    // removal fails.
    std::error_code ec;
    fs::current_path(previous, ec);
    fs::remove_all(folder, ec);
}

void ScratchDir::write(const std::string& relativePath, const std::string& content) const {
    fs::path p = fs::path(folder) / relativePath;
    // Missing parent folders are made first, so nested relative paths need no setup.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

std::string ScratchDir::read(const std::string& relativePath) const {
    return fileContent((fs::path(folder) / relativePath).string());
}

bool ScratchDir::exists(const std::string& relativePath) const {
    return fs::exists(fs::path(folder) / relativePath);
}
