#include "core/FileUtils.h"

#include "core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orva {

const FileKind textFile = {"a text file", 16u << 20};
const FileKind jsonFile = {"a JSON file", 16u << 20};
const FileKind shaderFile = {"a shader file", 4u << 20};
const FileKind meshFile = {"a mesh file", 64u << 20};
const FileKind imageFile = {"a picture", 64u << 20};
const FileKind fontFile = {"a font file", 32u << 20};
const FileKind soundFile = {"a sound file", 128u << 20};

std::function<void(const std::string&)> beforeAtomicRename;

std::string sizeText(std::uintmax_t bytes) {
    if (bytes >= (std::uintmax_t{1} << 30)) {
        const std::uintmax_t gib = std::uintmax_t{1} << 30;
        const std::uintmax_t tenths = bytes / gib * 10 + bytes % gib * 10 / gib;
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
    }
    if (bytes >= (std::uintmax_t{1} << 20)) {
        return std::to_string(bytes >> 20) + " MB";
    }
    return std::to_string(bytes) + " bytes";
}

namespace {

// Opens without waiting: a pipe opened for reading would otherwise block
// until something writes to it.
int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

const char* kindOfNode(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "something else";
}

std::string tooLarge(const FileKind& kind, const std::string& size) {
    return "is " + size + ", more than the " + sizeText(kind.maxBytes) + " allowed for " + kind.name +
           "; it was not read.";
}

// A size just past the cap would read as the cap itself when rounded: then
// both are given in bytes.
std::string tooLarge(const FileKind& kind, std::uintmax_t size) {
    if (sizeText(size) != sizeText(kind.maxBytes)) {
        return tooLarge(kind, sizeText(size));
    }
    return "is " + std::to_string(size) + " bytes, more than the " + std::to_string(kind.maxBytes) +
           " bytes allowed for " + kind.name + "; it was not read.";
}

// Closes the descriptor on every way out of a read.
struct OpenDescriptor {
    int descriptor;
    explicit OpenDescriptor(int descriptor) : descriptor(descriptor) {}
    ~OpenDescriptor() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;
};

bool writeAll(int descriptor, const std::string& content) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(descriptor, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// "folder/.name.tmp-XXXXXX" beside "folder/name": in the same folder, so the
// rename never crosses file systems, and named after the file, so a leftover
// of a crash says whose it was.
std::string temporaryNameFor(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + base + ".tmp-XXXXXX";
}

} // namespace

CheckedFile::CheckedFile(const std::string& path, const FileKind& kind) {
    OpenDescriptor file(openForReading(path));
    if (file.descriptor < 0) {
        why = "could not be opened for reading.";
        return;
    }
    wasOpened = true;
    struct stat status {};
    if (::fstat(file.descriptor, &status) != 0) {
        why = std::string("could not be read (") + std::strerror(errno) + ").";
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        why = std::string("is ") + kindOfNode(status.st_mode) + ", not a regular file; it was not read.";
        return;
    }
    bytes = static_cast<std::uintmax_t>(status.st_size);
    if (bytes > kind.maxBytes) {
        why = tooLarge(kind, bytes);
        return;
    }
    std::swap(descriptor, file.descriptor);
}

CheckedFile::~CheckedFile() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

int CheckedFile::release() {
    const int handedOver = descriptor;
    descriptor = -1;
    return handedOver;
}

FileRead readRegularFile(const std::string& path, const FileKind& kind) {
    FileRead result;
    const CheckedFile file(path, kind);
    result.opened = file.opened();
    if (!file.ok()) {
        result.problem = file.problem();
        return result;
    }
    const auto size = file.size();
    // The size may change while the file is read: never take more than the cap.
    result.content.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.problem = std::string("could not be read (") + std::strerror(errno) + ").";
            result.content.clear();
            return result;
        }
        if (n == 0) {
            break;
        }
        if (result.content.size() + static_cast<std::size_t>(n) > kind.maxBytes) {
            result.content.clear();
            result.content.shrink_to_fit();
            result.problem = tooLarge(kind, "growing past " + sizeText(kind.maxBytes));
            return result;
        }
        result.content.append(buffer, static_cast<std::size_t>(n));
    }
    result.ok = true;
    return result;
}

std::string readFile(const std::string& path, const FileKind& kind) {
    FileRead read = readRegularFile(path, kind);
    if (!read.ok) {
        Log::error("File \"" + path + "\" " + read.problem);
        return "";
    }
    Log::info("File \"" + path + "\" opened for reading.");
    Log::info("File \"" + path + "\" read.");
    return std::move(read.content);
}

bool fileExists(const std::string& path) {
    const int descriptor = openForReading(path);
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    return true;
}

bool createFile(const std::string& path) {
    if (fileExists(path)) {
        return true;
    }
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        Log::error("File \"" + path + "\" could not be created.");
        return false;
    }
    ::close(descriptor);
    return true;
}

bool createDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool writeFileAtomically(const std::string& path, const std::string& content, std::string* problem) {
    std::string temporary = temporaryNameFor(path);
    // Composed while errno still tells why the step failed.
    const auto fail = [&](const std::string& what) {
        if (problem != nullptr) {
            *problem = what + " (" + std::strerror(errno) + ")";
        }
        return false;
    };
    const int descriptor = ::mkstemp(&temporary[0]);
    if (descriptor < 0) {
        return fail("no temporary file could be made beside \"" + path + "\"");
    }
    // mkstemp makes the file for its owner only; settings are ordinary files.
    ::fchmod(descriptor, 0644);
    bool written = writeAll(descriptor, content) && ::fsync(descriptor) == 0;
    int reason = errno;
    if (::close(descriptor) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        errno = reason;
        return fail("\"" + temporary + "\" could not be written");
    }
    if (beforeAtomicRename) {
        beforeAtomicRename(temporary);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = errno;
        ::unlink(temporary.c_str());
        errno = reason;
        return fail("\"" + temporary + "\" could not be renamed to \"" + path + "\"");
    }
    return true;
}

} // namespace orva
