#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orva {

// What the engine reads as a whole file, with the largest size it accepts of
// each kind: far above anything the game ships, low enough that a wrong file
// (a disk image, a log of gigabytes) is refused before it is read.
struct FileKind {
    const char* name;     // in messages: "a JSON file"
    std::uintmax_t maxBytes;
};

extern const FileKind textFile;   // any other text: 16 MiB
extern const FileKind jsonFile;   // scenarios, settings, tuning, sampler definitions: 16 MiB
extern const FileKind shaderFile; // GLSL texts: 4 MiB
extern const FileKind meshFile;   // OBJ meshes and their material files: 64 MiB
extern const FileKind imageFile;  // pictures for textures: 64 MiB
extern const FileKind fontFile;   // font faces, kept in memory while in use: 32 MiB
extern const FileKind soundFile;  // sound files, decoded as they are read: 128 MiB

// Sizes in messages: bytes below a mebibyte ("5000 bytes"), whole mebibytes
// below a gibibyte ("12 MB"), gibibytes with one decimal above ("3.0 GB").
std::string sizeText(std::uintmax_t bytes);

// The outcome of reading a file without reporting anything.
struct FileRead {
    bool ok = false;
    // False when the file could not even be opened (it is missing, or not ours to read).
    bool opened = false;
    std::string content;
    // When not ok, what went wrong, to follow the file's name: "is a pipe,
    // not a regular file; it was not read."
    std::string problem;
};

// A file opened for reading once it is known to be a regular file of at most
// kind.maxBytes: the checks are made on the open descriptor, so what a decoder
// is handed is what was checked. Closes the descriptor unless it is released.
class CheckedFile {
public:
    CheckedFile(const std::string& path, const FileKind& kind);
    ~CheckedFile();
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    bool ok() const { return descriptor >= 0; }
    // False when the file could not even be opened (it is missing, or not ours to read).
    bool opened() const { return wasOpened; }
    // When not ok, what went wrong, to follow the file's name.
    const std::string& problem() const { return why; }
    std::uintmax_t size() const { return bytes; }
    int fd() const { return descriptor; }
    // Hands the descriptor over to a reader that closes it itself.
    int release();

private:
    int descriptor = -1;
    bool wasOpened = false;
    std::uintmax_t bytes = 0;
    std::string why;
};

// Reads a regular file of at most kind.maxBytes. A device, a pipe, a folder or
// a larger file is refused unread (a pipe is never waited on).
FileRead readRegularFile(const std::string& path, const FileKind& kind);

// The whole content of a file; "" (after an error naming the file) when it
// cannot be opened, is not a regular file or is larger than its kind allows.
std::string readFile(const std::string& path, const FileKind& kind = textFile);

// True when the file can be opened for reading (a pipe is not waited on).
bool fileExists(const std::string& path);

// True when the file exists or could be created empty.
bool createFile(const std::string& path);

// Creates one directory; false when it could not be made (an existing one is fine).
bool createDirectory(const std::string& path);

// Writes the whole content to a temporary file in the same folder and renames
// it over path, so a reader (or the next start after a crash) finds either the
// old file whole or the new one whole. False, with the reason in problem, when
// any step fails; the temporary file is then removed.
bool writeFileAtomically(const std::string& path, const std::string& content, std::string* problem = nullptr);

// Test seam: called with the temporary file's path once it is written and
// closed, right before the rename. A test ends the process here to stand for
// a crash between the two.
extern std::function<void(const std::string& temporaryPath)> beforeAtomicRename;

} // namespace orva
