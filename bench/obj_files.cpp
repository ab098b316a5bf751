// Hostile OBJ and material files, each as large as the engine lets it be (or
// as an attack was found), read and parsed into vertex and index arrays as a
// mesh entry's are. Each runs in a process of its own, which prints the time
// taken, the peak memory it added and what it made or why it was refused, so a
// change that lets one of them grow shows. The files are written to the working
// folder and removed.
#include "assets/ObjLoader.h"
#include "core/FileUtils.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t megabyte = 1u << 20;
// The caps of an OBJ file and of a material file (the engine keeps the
// latter to itself).
const std::size_t objCap = orva::meshFile.maxBytes;
constexpr std::size_t materialCap = megabyte;

const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// The peak resident memory of this process image: unlike getrusage's, it
// starts afresh at exec, whatever the parent held.
long peakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}

// Writes the file: a head, then the line again and again while the file stays
// within bytes, then a tail.
void writeFile(const std::string& path, const std::string& head, const std::string& line, std::size_t bytes,
               const std::string& tail = "") {
    std::ofstream out(path, std::ios::binary);
    out << head;
    std::size_t size = head.size() + tail.size();
    std::string chunk;
    while (size + line.size() <= bytes) {
        chunk += line;
        size += line.size();
        if (chunk.size() >= megabyte) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk << tail;
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string numbered(const std::string& before, std::size_t count, const std::string& after) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += before + std::to_string(i) + after;
    }
    return text;
}

struct Case {
    const char* what;
    std::function<void()> write; // writes "case.obj" and any material files
};

// Reads and parses "case.obj" and prints one line: in a process of its own,
// started afresh, so its peak memory is its own.
int measure(const char* what) {
    const long before = peakKilobytes();
    const auto start = std::chrono::steady_clock::now();
    orva::ObjText obj;
    std::string problem;
    std::string outcome;
    if (orva::checkObjFile("case.obj", obj, problem)) {
        const orva::ObjShapes made = orva::readObjShapes(std::move(obj));
        std::size_t vertices = 0;
        for (const orva::ObjShape& shape : made.shapes) {
            vertices += shape.vertices.size();
        }
        outcome = made.problem.empty() ? std::to_string(made.shapes.size()) + " shapes, " +
                                             std::to_string(vertices) + " vertices, " +
                                             std::to_string(made.warnings.size()) + " warnings shown"
                                       : "refused:" + made.problem;
    } else {
        outcome = "refused:" + problem;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (outcome.size() > 100) {
        outcome = outcome.substr(0, 97) + "...";
    }
    std::printf("%-58s %6.0f ms %6.1f MB  %s\n", what, ms, static_cast<double>(peakKilobytes() - before) / 1024.0,
                outcome.c_str());
    return 0;
}

void run(const Case& c) {
    c.write();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        execl("/proc/self/exe", "bench_obj_files", "--measure", c.what, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("%-58s ended abnormally (status %d)\n", c.what, status);
    }
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::filesystem::remove_all(entry.path());
    }
}

} // namespace

// The one argument is the repository's folder, for a shipped mesh; each case
// runs as "--measure WHAT" in the folder its files were written to.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--measure") {
        return measure(argv[2]);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_obj_files REPOSITORY\n");
        return 2;
    }
    const std::string shipped = [&] {
        std::ifstream in(std::string(argv[1]) + "/assets/meshes/boat.obj", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    const std::vector<Case> cases = {
        {"the shipped boat", [&] { writeText("case.obj", shipped); }},
        {"the boat and 2,000 tag lines of 8,192 values each",
         [&] { writeText("case.obj", shipped + numbered("t a", 2000, " 8192/8192/8192\n")); }},
        {"tag lines to the OBJ cap", [] { writeFile("case.obj", triangle, "t a 8192/8192/8192\n", objCap); }},
        {"skin weights to the OBJ cap",
         [] { writeFile("case.obj", triangle, "vw 0 0 0.5 1 0.5 2 0.5 3 0.5\n", objCap); }},
        {"the most positions and corners an OBJ file may have", [] {
             writeFile("case.obj", "", "v 0 0 0\n", 1000000 * 8);
             writeFile("faces", "", "f 1 2 3\n", 333333 * 8);
             std::ofstream("case.obj", std::ios::app | std::ios::binary) << std::ifstream("faces").rdbuf();
         }},
        {"one object name as long as the OBJ cap allows",
         [] { writeFile("case.obj", triangle + "o ", "n", objCap - 32, "\nf 1 2 3\n"); }},
        {"one group line of words as long as the OBJ cap allows",
         [] { writeFile("case.obj", triangle + "g", " a", objCap - 32, "\nf 1 2 3\n"); }},
        {"empty lines to the OBJ cap", [] { writeFile("case.obj", triangle, "\n", objCap); }},
        {"group lines without a name to the OBJ cap", [] { writeFile("case.obj", triangle, "g\n", objCap); }},
        {"material uses between lines, to the OBJ cap", [] {
             writeText("m.mtl", "newmtl a\nnewmtl b\n");
             std::string line = "l";
             for (int i = 0; i < 10000; ++i) {
                 line += " 1";
             }
             writeFile("case.obj", "mtllib m.mtl\n" + triangle + line + "\n", "usemtl a\nusemtl b\n", objCap);
         }},
        {"faces of two corners to the most corners", [] { writeFile("case.obj", triangle, "f 1 2\n", 6 * 499990); }},
        {"1,000,000 lines naming missing material files",
         [] { writeText("case.obj", numbered("mtllib missing", 1000000, ".mtl\n") + triangle); }},
        {"one material file of 1,024 materials named 3,000 ways", [] {
             writeText("m.mtl", numbered("newmtl m", 1024, "\nKd 1 0 0\nNs 10\n"));
             std::string names;
             std::string name = "m.mtl";
             for (int i = 0; i < 3000; ++i) {
                 names += "mtllib " + name + "\n";
                 name = "./" + name;
             }
             writeText("case.obj", names + triangle);
         }},
        {"600,000 materials in one material file (5.4 MB)", [] {
             writeText("m.mtl", numbered("newmtl m", 600000, "\n"));
             writeText("case.obj", "mtllib m.mtl\n" + triangle);
         }},
        {"material files of one name as long as their cap, 16 files", [] {
             std::string names;
             for (int i = 0; i < 16; ++i) {
                 writeFile("m" + std::to_string(i) + ".mtl", "newmtl ", "n", materialCap, "\n");
                 names += "mtllib m" + std::to_string(i) + ".mtl\n";
             }
             writeText("case.obj", names + triangle);
         }},
        {"unknown material settings as many as the cap allows, 16 files", [] {
             std::string names;
             for (int i = 0; i < 16; ++i) {
                 writeFile("m" + std::to_string(i) + ".mtl", "newmtl m\n", "x 1\n", materialCap);
                 names += "mtllib m" + std::to_string(i) + ".mtl\n";
             }
             writeText("case.obj", names + triangle);
         }},
    };
    std::printf("%-58s %9s %9s  %s\n", "file", "time", "memory", "outcome");
    for (const Case& c : cases) {
        run(c);
    }
    return 0;
}
