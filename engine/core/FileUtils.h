#pragma once

#include "core/Descriptor.h"

#include <cerrno>
#include <cstddef>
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
extern const FileKind jsonFile;   // scenarios, settings, tuning, sampler definitions: 1 MiB
extern const FileKind shaderFile; // GLSL texts: 4 MiB
extern const FileKind meshFile;   // OBJ meshes and their material files: 64 MiB
extern const FileKind imageFile;  // pictures for textures: 64 MiB
extern const FileKind fontFile;   // font faces, kept in memory while in use: 32 MiB
extern const FileKind soundFile;  // sound files, decoded as they are read: 128 MiB

// Sizes in messages: bytes below a mebibyte ("5000 bytes"), whole mebibytes
// below a gibibyte ("12 MB"), gibibytes with one decimal above ("3.0 GB").
std::string sizeText(std::uintmax_t bytes);
// Counts in messages, the thousands marked: "1,000,000".
std::string countText(std::uintmax_t count);

// An open's error number that says nothing is there: neither the file nor,
// perhaps, its folder. Any other says a file is there that cannot be read.
inline bool isMissingError(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// What to do about a file that could not be opened, read or written, by the
// system's error number. Some causes lie with the process or the system, not
// the file: too many files open (EMFILE, ENFILE), too little memory (ENOMEM,
// ENOBUFS), a disk that failed (EIO). For those, advice about that cause
// ("The program has too many files open: ..."); for any other, forTheFile, the
// caller's own advice for a file that is wrong ("" for none).
std::string adviceFor(int error, const std::string& forTheFile = "");
// The message, then that advice after a space when there is any.
std::string withAdviceFor(const std::string& message, int error, const std::string& forTheFile = "");

// What follows a file's name when a read of it failed, with the system's
// reason: "could not be read (Input/output error)."
std::string couldNotRead(int error);

// The outcome of reading a file without reporting anything.
struct FileRead {
    bool ok = false;
    // False when the file could not even be opened (it is missing, or not ours to read).
    bool opened = false;
    // True when what was opened is a regular file (if too large to read).
    bool regular = false;
    std::string content;
    // When not ok, what went wrong, to follow the file's name: "is a pipe,
    // not a regular file; it was not read." or "could not be opened for
    // reading (No such file or directory)."
    std::string problem;
    // The system's error number when the open or a read failed; 0 otherwise.
    int error = 0;

    // Nothing is there to read (see isMissingError).
    bool missing() const { return !opened && isMissingError(error); }
    // Something is there that this user may not read.
    bool denied() const { return !opened && (error == EACCES || error == EPERM); }
};

// A file opened for reading once it is known to be a regular file of at most
// kind.maxBytes: the checks are made on the open descriptor, so what a decoder
// is handed is what was checked. Closes the descriptor unless it is released.
class CheckedFile {
public:
    CheckedFile(const std::string& path, const FileKind& kind);

    bool ok() const { return descriptor.valid(); }
    // False when the file could not even be opened (it is missing, or not ours to read).
    bool opened() const { return wasOpened; }
    // When not ok, what went wrong, to follow the file's name.
    const std::string& problem() const { return why; }
    // The system's error number when the open failed; 0 otherwise.
    int errorNumber() const { return error; }
    // True when what was opened is a regular file (if too large to read).
    bool regular() const { return isRegular; }
    std::uintmax_t size() const { return bytes; }
    int fd() const { return descriptor.get(); }
    // Hands the descriptor over to a reader that closes it itself.
    int release();

private:
    OpenDescriptor descriptor;
    bool wasOpened = false;
    bool isRegular = false;
    int error = 0;
    std::uintmax_t bytes = 0;
    std::string why;
};

// Reads a regular file of at most kind.maxBytes. A device, a pipe, a folder or
// a larger file is refused unread (a pipe is never waited on).
FileRead readRegularFile(const std::string& path, const FileKind& kind);

// The whole content of a file; "" (after an error naming the file, and what
// to do when the cause is the system's) when it cannot be opened, is not a
// regular file or is larger than its kind allows.
std::string readFile(const std::string& path, const FileKind& kind = textFile);

// True when the file can be opened for reading (a pipe is not waited on).
bool fileExists(const std::string& path);

// True when the file exists or could be created empty.
bool createFile(const std::string& path);

// Creates one directory; false when it could not be made (an existing one is fine).
bool createDirectory(const std::string& path);

// Writes the whole content to a temporary file in the same folder, renames it
// over path and syncs the folder, so a reader (or the next start after a crash
// or a power cut) finds either the old file whole or the new one whole. A
// symbolic link is written through: its target is replaced, in the target's own
// folder, and the link stays. A file replaced keeps its mode (and, where the
// system allows, its owner); a new one gets 0666 under the umask. The writer
// holds a lock on its temporary file until the rename, which the system lets
// go of when the writer ends, however it ends: once it holds its own,
// temporary files that an earlier write left behind in a crash are removed,
// but only those no writer holds, so another process writing the same file at
// the same time keeps its own. Where the file system gives no locks (an NFS
// home whose lock service cannot be reached), the write goes on unlocked and
// removes nothing, for a live writer's file cannot be told from a leftover
// there. False, with the reason in problem ("no file could be made in the
// folder \"data\" (Not a directory)") and the system's error number in error,
// when any step fails; this write's temporary file is then removed.
bool writeFileAtomically(const std::string& path, const std::string& content, std::string* problem = nullptr,
                         int* error = nullptr);

// The folder on the way to path that something other than a folder stands in
// place of ("data" for "data/config.json" when "data" is a file); "" when
// each folder on the way is one, or is missing.
std::string fileInPlaceOfFolder(const std::string& path);

// What writeWholeFile does with a file, link or anything else already at the path.
enum class IfPresent { Replace, Keep };

// Writes size bytes to path, creating it (0666 under the umask) or, with
// IfPresent::Replace, replacing the content of the regular file there. False,
// with the reason in problem and the system's error number in error (0 when
// the reason is not the system's), when it could not be opened or written
// whole: with IfPresent::Keep when anything is already there, a dangling link
// included (EEXIST); with IfPresent::Replace when what is there is no regular
// file ("a pipe is there, not a regular file"), which is neither waited on nor
// written to. A file left part-written (a full disk) is removed, so no cut file
// passes for a whole one.
bool writeWholeFile(const std::string& path, const void* bytes, std::size_t size, std::string* problem = nullptr,
                    IfPresent ifPresent = IfPresent::Replace, int* error = nullptr);

// Test seam: called with the temporary file's path once it is written and
// synced (and still held locked), right before the rename. A test ends the
// process here to stand for a crash between the two.
extern std::function<void(const std::string& temporaryPath)> beforeAtomicRename;
// Test seam: called with the temporary file's path once it is made, before it
// is locked. A test sweeps it away here, as another game's write could.
extern std::function<void(const std::string& temporaryPath)> beforeTemporaryLocked;

} // namespace orva
