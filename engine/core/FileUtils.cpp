#include "core/FileUtils.h"

#include "core/Descriptor.h"
#include "core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orva {

const FileKind textFile = {"a text file", 16u << 20};
const FileKind jsonFile = {"a JSON file", 1u << 20};
const FileKind shaderFile = {"a shader file", 4u << 20};
const FileKind meshFile = {"a mesh file", 64u << 20};
const FileKind imageFile = {"a picture", 64u << 20};
const FileKind fontFile = {"a font file", 32u << 20};
const FileKind soundFile = {"a sound file", 128u << 20};

std::function<void(const std::string&)> beforeAtomicRename;
std::function<void(const std::string&)> beforeTemporaryLocked;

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

std::string countText(std::uintmax_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

namespace {

// What to do about a cause of the process or the system; null for any other.
const char* systemAdvice(int error) {
    switch (error) {
    case EMFILE:
        return "The program has too many files open: raise its limit on open files (ulimit -n) and start it again.";
    case ENFILE:
        return "The system has too many files open: close other programs, or raise the system's limit "
               "(fs.file-max), and try again.";
    case ENOMEM:
    case ENOBUFS:
        return "The system is short of memory: close other programs and try again.";
    case EIO:
        return "The disk it is on reported an error: check the disk, then try again.";
    default:
        return nullptr;
    }
}

} // namespace

std::string adviceFor(int error, const std::string& forTheFile) {
    const char* advice = systemAdvice(error);
    return advice != nullptr ? advice : forTheFile;
}

std::string withAdviceFor(const std::string& message, int error, const std::string& forTheFile) {
    const std::string advice = adviceFor(error, forTheFile);
    return advice.empty() ? message : message + " " + advice;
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

// What a writer finds where it would write a file.
std::string thereInstead(mode_t mode) {
    return std::string(kindOfNode(mode)) + " is there, not a regular file";
}

std::string notRegular(mode_t mode) {
    return std::string("is ") + kindOfNode(mode) + ", not a regular file; it was not read.";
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

std::string reasonText(int error) {
    return std::string(" (") + std::strerror(error) + ")";
}

// "data" for "data/config.json"; "." for a name without a folder.
std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of the temporary file beside "folder/name" is "folder/.name.tmp-",
// the writer's process id, "-" and mkstemp's six letters: in the same folder,
// so the rename never crosses file systems; named after the file and its
// writer, so a leftover of a crash says whose it was. Whether it is a
// leftover is told by its lock, not by its name.
std::string temporaryPrefixFor(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return folder + "." + baseOf(path) + ".tmp-";
}
constexpr std::size_t temporaryLetters = 6;

// The writer named in a temporary file's name after its prefix; 0 when the
// name is not of the pattern.
pid_t writerOf(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + 2 + temporaryLetters) {
        return 0;
    }
    const std::size_t dash = name.size() - temporaryLetters - 1;
    if (name[dash] != '-' || dash - prefix.size() > 9) {
        return 0;
    }
    pid_t writer = 0;
    for (std::size_t i = prefix.size(); i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return 0;
        }
        writer = writer * 10 + (name[i] - '0');
    }
    return writer;
}

// The file a path names at last, through any chain of symbolic links (a
// relative link leads on from the link's own folder). A path that is no link,
// or a link to nothing yet, is that file. False, with errno set, for a loop.
bool followLinks(const std::string& path, std::string& file) {
    namespace fs = std::filesystem;
    fs::path current = path;
    // The system's own limit on links followed in one path.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error) {
            file = current.string();
            return true;
        }
        current = current.parent_path() / target;
    }
    errno = ELOOP;
    return false;
}

// Whether path, not followed through a link, leads to the file open as
// descriptor; opened then holds that file's status.
bool leadsTo(const std::string& path, int descriptor, struct stat& opened) {
    struct stat named {};
    return ::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Whether the file open as descriptor is still the one named path: same
// file, and that its only name.
bool stillNamed(int descriptor, const std::string& path) {
    struct stat opened {};
    return leadsTo(path, descriptor, opened) && opened.st_nlink == 1;
}

// Removes the file open as descriptor by its name, when the name still
// leads to it: never another file put there meanwhile.
void removeIfStillNamed(int descriptor, const std::string& path) {
    struct stat opened {};
    if (leadsTo(path, descriptor, opened)) {
        ::unlink(path.c_str());
    }
}

// A writer's exclusive lock, tried without waiting.
enum class Lock {
    Taken,
    HeldByAnother,
    // The file system gives no locks: ENOLCK from an NFS home whose lock
    // service cannot be reached, EOPNOTSUPP, EINVAL, ENOSYS, or, on NFS, EBADF
    // for a file that is not open for writing.
    NotGiven,
};

Lock tryLock(int descriptor) {
    int result = 0;
    while ((result = ::flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        return Lock::Taken;
    }
    return errno == EWOULDBLOCK ? Lock::HeldByAnother : Lock::NotGiven;
}

// What a write cut by a crash left: regular files of this file's temporary
// name pattern that no writer holds. A writer holds an exclusive lock on its
// temporary file until it is renamed or removed, and the system lets go of it
// when the writer ends however it ends; so a file whose lock can be taken is
// a leftover, whatever process id its name holds (a reused one, or one of
// another process namespace). Links, folders and anything else of that name
// are not ours and are never opened. Nor is the writer's own temporary file:
// where a lock is the process's own (NFS makes flock an fcntl lock), the
// sweep would take it, and closing it would let go of the writer's lock.
void removeStaleTemporaries(const std::string& path, const std::string& own) {
    namespace fs = std::filesystem;
    const std::string prefix = "." + baseOf(path) + ".tmp-";
    const std::string ownName = baseOf(own);
    std::error_code error;
    for (fs::directory_iterator entry(folderOf(path), error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().string();
        const std::string base = entry->path().filename().string();
        if (base == ownName || writerOf(base, prefix) <= 0 ||
            entry->symlink_status(error).type() != fs::file_type::regular) {
            error.clear();
            continue;
        }
        // Open for writing where it may be, for NFS gives an exclusive lock
        // only on a file open for writing; never through a link, never
        // waiting, never cutting anything.
        constexpr int how = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        OpenDescriptor candidate(::open(name.c_str(), O_RDWR | how));
        if (!candidate.valid()) {
            candidate.reset(::open(name.c_str(), O_RDONLY | how));
        }
        if (!candidate.valid()) {
            continue;
        }
        struct stat status {};
        // Between the open and the lock its writer may have renamed it and
        // let go: only what the name still leads to is removed.
        if (::fstat(candidate.get(), &status) == 0 && S_ISREG(status.st_mode) &&
            tryLock(candidate.get()) == Lock::Taken && stillNamed(candidate.get(), name)) {
            ::unlink(name.c_str());
        }
    }
}

// Makes this writer's temporary file beside file and locks it, returning its
// descriptor (none, errno set, when no file could be made); locked tells
// whether the lock was taken. mkstemp makes the file before it can be locked,
// and a sweep may take it in between; so once locked, the file is checked to
// be still there under its name, and made again when it is not. From then on
// no sweep can take it. (Made under a name no sweep takes and renamed once
// locked, a file cut by a crash in between would be left for ever; checking
// after the lock needs no second name.) Where the file system gives no locks,
// the file is used unlocked, as before locks came in. A file given up on is
// removed, so none is left behind.
OpenDescriptor makeLockedTemporary(const std::string& file, std::string& temporary, bool& locked) {
    // A sweep takes a file only once; the odds of losing another race each
    // time are nil, but a bound keeps a foreign locker from holding us.
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = temporaryPrefixFor(file) + std::to_string(::getpid()) + "-" + std::string(temporaryLetters, 'X');
        OpenDescriptor made(::mkostemp(&temporary[0], O_CLOEXEC));
        if (!made.valid()) {
            return made;
        }
        if (beforeTemporaryLocked) {
            beforeTemporaryLocked(temporary);
        }
        const Lock lock = tryLock(made.get());
        locked = lock == Lock::Taken;
        if (lock != Lock::HeldByAnother && stillNamed(made.get(), temporary)) {
            return made;
        }
        // Held by another (a sweep, which removes it, or a process that only
        // holds it) or swept already: it goes, and another name is tried.
        removeIfStillNamed(made.get(), temporary);
    }
    errno = EWOULDBLOCK;
    return OpenDescriptor();
}

// Why an open failed, to follow the file's name. Some reasons say little of
// what is there ("No such device or address" for a socket): that is said. A
// cause of the process or the system is said as it is, whatever is there.
std::string cannotOpen(const std::string& path, int error) {
    if (error == ELOOP) {
        return "is a link that leads round in a loop" + reasonText(error) + "; it was not read.";
    }
    struct stat status {};
    if (!isMissingError(error) && error != EACCES && systemAdvice(error) == nullptr &&
        ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return notRegular(status.st_mode);
    }
    return "could not be opened for reading" + reasonText(error) + ".";
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The new name of a renamed file lasts through a power cut only once its
// folder is on the disk too. A file system that cannot sync a folder says so
// with EINVAL; nothing more can be done there.
bool syncFolder(const std::string& folder) {
    const OpenDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return descriptor.valid() && (::fsync(descriptor.get()) == 0 || errno == EINVAL);
}

} // namespace

std::string couldNotRead(int error) {
    return "could not be read" + reasonText(error) + ".";
}

CheckedFile::CheckedFile(const std::string& path, const FileKind& kind) {
    OpenDescriptor file(openForReading(path));
    if (!file.valid()) {
        error = errno;
        why = cannotOpen(path, error);
        return;
    }
    wasOpened = true;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        error = errno;
        why = couldNotRead(error);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        why = notRegular(status.st_mode);
        return;
    }
    isRegular = true;
    bytes = static_cast<std::uintmax_t>(status.st_size);
    if (bytes > kind.maxBytes) {
        why = tooLarge(kind, bytes);
        return;
    }
    descriptor = std::move(file);
}

int CheckedFile::release() {
    return descriptor.release();
}

FileRead readRegularFile(const std::string& path, const FileKind& kind) {
    FileRead result;
    const CheckedFile file(path, kind);
    result.opened = file.opened();
    result.regular = file.regular();
    result.error = file.errorNumber();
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
            result.error = errno;
            result.problem = couldNotRead(result.error);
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
        Log::error(withAdviceFor("File \"" + path + "\" " + read.problem, read.error));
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

bool writeFileAtomically(const std::string& path, const std::string& content, std::string* problem, int* error) {
    if (error != nullptr) {
        *error = 0;
    }
    // Composed while errno still tells why the step failed.
    const auto fail = [&](const std::string& what) {
        if (problem != nullptr) {
            *problem = what + reasonText(errno);
        }
        if (error != nullptr) {
            *error = errno;
        }
        return false;
    };
    std::string file;
    if (!followLinks(path, file)) {
        return fail("\"" + path + "\" does not lead to a file");
    }
    const std::string folder = folderOf(file);

    struct stat old {};
    const bool replacing = ::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string temporary;
    bool locked = false;
    // Locked from here until it is renamed or removed: the close lets go.
    const OpenDescriptor temporaryFile = makeLockedTemporary(file, temporary, locked);
    if (!temporaryFile.valid()) {
        return fail("no file could be made in the folder \"" + folder + "\"");
    }
    const int descriptor = temporaryFile.get();
    // Only a writer that holds its own lock can tell a leftover by its lock:
    // where the file system gives none, a live writer's file and a dead one's
    // look alike, and all are left.
    if (locked) {
        removeStaleTemporaries(file, temporary);
    }
    // mkstemp makes the file for its owner only: a replaced file keeps what
    // its owner chose, a new one gets what the umask allows.
    if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(descriptor, old.st_uid, old.st_gid) != 0) {
        // Not ours to give away: the file becomes the writer's, its mode kept.
    }
    const mode_t mode = replacing ? (old.st_mode & 07777) : (0666 & ~currentUmask());
    // Once fsync has put the bytes on the disk, the close has nothing left to report.
    if (::fchmod(descriptor, mode) != 0 || !writeAll(descriptor, content.data(), content.size()) ||
        ::fsync(descriptor) != 0) {
        const int reason = errno;
        ::unlink(temporary.c_str());
        errno = reason;
        return fail("\"" + file + "\" could not be written");
    }
    if (beforeAtomicRename) {
        beforeAtomicRename(temporary);
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int reason = errno;
        ::unlink(temporary.c_str());
        errno = reason;
        return fail("\"" + file + "\" could not be replaced");
    }
    if (!syncFolder(folder)) {
        return fail("the folder \"" + folder + "\" could not be synced to the disk");
    }
    return true;
}

std::string fileInPlaceOfFolder(const std::string& path) {
    for (std::string::size_type slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        struct stat status {};
        if (::stat(folder.c_str(), &status) != 0) {
            return "";
        }
        if (!S_ISDIR(status.st_mode)) {
            return folder;
        }
    }
    return "";
}

bool writeWholeFile(const std::string& path, const void* bytes, std::size_t size, std::string* problem,
                    IfPresent ifPresent, int* error) {
    // Composed while the reason is still known.
    const auto fail = [&](const std::string& what, int reason) {
        if (problem != nullptr) {
            *problem = what;
        }
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    // Without waiting: a pipe opened for writing would otherwise block until
    // something reads it. Nothing is cut before it is known to be a file.
    const int existing = ifPresent == IfPresent::Keep ? O_EXCL : 0;
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | existing | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        const int reason = errno;
        struct stat status {};
        // A pipe with no reader refuses the open ("No such device or address"): say what it is.
        if (reason == ENXIO && ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            return fail(thereInstead(status.st_mode), 0);
        }
        return fail(std::strerror(reason), reason);
    }
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0) {
        const int reason = errno;
        ::close(descriptor);
        return fail(std::strerror(reason), reason);
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        return fail(thereInstead(opened.st_mode), 0);
    }
    bool written = ::ftruncate(descriptor, 0) == 0 && writeAll(descriptor, bytes, size);
    int reason = errno;
    // A failed close may be the first news of bytes that never reached the disk.
    if (::close(descriptor) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (written) {
        return true;
    }
    // Only the very file written is removed: not a link to it, nor another
    // file put there meanwhile.
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
        ::unlink(path.c_str());
    }
    return fail(std::strerror(reason), reason);
}

} // namespace orva
