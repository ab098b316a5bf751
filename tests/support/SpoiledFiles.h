#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The kinds of file that are no file to read: every reader must refuse each of
// them at once, by name, without waiting on it or reading it. Each is made in
// the test's own folder, never reached through a system path such as /dev, so
// a reader whose check is broken fails its test and harms nothing.
struct SpoiledFile {
    const char* what;                       // "a pipe", for the trace
    void (*make)(const std::string& path);  // makes it at path
    const char* problem;                    // what the refusal says after the file's name
};

// A pipe, a folder and a 5 GB sparse file (over every cap).
const std::vector<SpoiledFile>& spoiledFiles();

// What cannot even be opened, yet is there: a socket, and a link to itself.
const std::vector<SpoiledFile>& unopenableFiles();

// The kind of spoiledFiles() with that name ("a pipe"): a reader's own tests
// show its wiring with one kind; the whole set is tried on the file reader.
const SpoiledFile& spoiledFile(const std::string& what);

// Files that are there, holding text, but that the player may not read. The
// tests run as root, which reads anything: read them through runAsPlayer
// (ChildProcess.h).
struct UnreadableFile {
    const char* what;
    void (*make)(const std::string& path, const std::string& content);
    // Only root can give a file to another user: without it the case is passed over.
    bool needsRoot;
};

// A file of mode 000 that is the player's, and another user's of mode 0600.
const std::vector<UnreadableFile>& unreadableFiles();

// What the reader says after the name of any of them.
extern const char* const unreadableProblem;

// A file of the given size that is all hole: gigabytes cost nothing to make.
void makeSparseFile(const std::string& path, off_t size);

void makeFifo(const std::string& path);
void makeSocket(const std::string& path);
