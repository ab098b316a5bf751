// What the OBJ reader is given and keeps of hostile OBJ and material files:
// lines the engine never uses reach it as empty lines, material files are read
// once each within their bounds, and its warnings are shown once each, the
// first few of them. Each case is told by what the reader held and read.
#include "DecoderCalls.h"
#include "FailingRead.h"
#include "ScratchDir.h"

#include "assets/ObjLoader.h"
#include "core/FileUtils.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

const std::string objTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// A material file of count materials, each with a few settings.
std::string materials(std::size_t count, const std::string& prefix = "m") {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += "newmtl " + prefix + std::to_string(i) + "\nKd 1 0 0\nNs 10\n";
    }
    return text;
}

std::string repeatedText(const std::string& line, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += line;
    }
    return text;
}

std::string missingLibraries(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += "mtllib missing" + std::to_string(i) + ".mtl\n";
    }
    return text;
}

std::string notOpened(const std::string& name) {
    return "Material file [ " + name + " ] could not be opened for reading (No such file or directory).";
}

const std::string noMaterialLoaded = "Failed to load material file(s). Use default material.";

struct Link {
    const char* name;
    const char* target;
    bool hard;
};

} // namespace

TEST(ObjReaderBoundsTest, WhatTheReaderKeepsOfHostileFilesIsBounded) {
    const struct {
        const char* what;
        std::string obj;
        std::vector<std::pair<std::string, std::string>> files; // beside the OBJ file
        std::size_t tagValues;
        std::size_t skinWeights;
        std::size_t materials;
        int materialFilesParsed;
        Texts warnings;
        std::vector<Link> links = {}; // beside the files
        std::string unread = "";      // a file whose reads fail as the disk's would (EIO)
        bool partway = false;         // from its middle on, not from its first byte
    } cases[] = {
        // The reader sets aside 8,192 values of each kind for each such line.
        {"tag lines", objTriangle + repeatedText("t crease 8192/8192/8192 1 2\n", 64), {}, 0, 0, 0, 0, {}},
        {"skin weights", objTriangle + repeatedText("vw 0 0 0.5 1 0.5\n", 64), {}, 0, 0, 0, 0, {}},
        {"smoothing groups, material uses, curves and surfaces",
         objTriangle + "s 1\nusemtl none\ncstype bspline\ndeg 3\ncurv 0 1 1 2 3\nparm u 0 1\nsurf 0 1 0 1 1 2 3\nend\n",
         {}, 0, 0, 0, 0, {}},
        {"materials up to the bound, from two files", "mtllib a.mtl\nmtllib b.mtl\n" + objTriangle,
         {{"a.mtl", materials(orva::maxObjMaterials - 24)}, {"b.mtl", materials(24, "b")}}, 0, 0,
         orva::maxObjMaterials, 2, {}},
        {"one material more than the bound, in one file", "mtllib many.mtl\n" + objTriangle,
         {{"many.mtl", materials(orva::maxObjMaterials + 1)}}, 0, 0, 0, 0,
         {"Material file [ many.mtl ] would take the materials past the 1,024 an OBJ file may have; it was not "
          "read.",
          noMaterialLoaded}},
        {"two files that pass the bound together", "mtllib a.mtl\nmtllib c.mtl\n" + objTriangle,
         {{"a.mtl", materials(orva::maxObjMaterials - 24)}, {"c.mtl", materials(25, "c")}}, 0, 0,
         orva::maxObjMaterials - 24, 1,
         {"Material file [ c.mtl ] would take the materials past the 1,024 an OBJ file may have; it was not read.",
          noMaterialLoaded}},
        {"a material file larger than a material file may be", "mtllib large.mtl\n" + objTriangle,
         {{"large.mtl", "newmtl m\n" + std::string((1u << 20) - 9, '#') + "\n"}}, 0, 0, 0, 0,
         {"Material file [ large.mtl ] is 1048577 bytes, more than the 1048576 bytes allowed for a material file; "
          "it was not read.",
          noMaterialLoaded}},
        // Settings the reader does not know it would keep, one entry each.
        {"one material file named in many ways",
         "mtllib m.mtl\nmtllib ./m.mtl\nmtllib ././m.mtl\nmtllib sub/../m.mtl\nmtllib link.mtl\nmtllib hard.mtl\n" +
             objTriangle,
         {{"m.mtl", "newmtl red\nKd 1 0 0\nglow 1\nnewmtl blue\nKd 0 0 1\nshimmer 2\n"}, {"sub/keep", ""}}, 0, 0, 2, 1,
         {}, {{"link.mtl", "m.mtl", false}, {"hard.mtl", "m.mtl", true}}},
        {"many lines naming missing material files", missingLibraries(1000) + objTriangle, {}, 0, 0, 0, 0,
         {"Material files past the first 16 named (mtllib) were not read.", notOpened("missing0.mtl"),
          noMaterialLoaded, notOpened("missing1.mtl"), notOpened("missing2.mtl"), "... and 13 more warnings."}},
        // A disk that fails is named with its own advice; nothing of the file is taken.
        {"a material file the disk fails at once", "mtllib m.mtl\n" + objTriangle, {{"m.mtl", materials(64)}}, 0, 0,
         0, 0,
         {"Material file [ m.mtl ] could not be read (Input/output error). " + orva::adviceFor(EIO),
          noMaterialLoaded},
         {}, "m.mtl"},
        {"a material file the disk fails halfway through", "mtllib m.mtl\n" + objTriangle,
         {{"m.mtl", materials(64)}}, 0, 0, 0, 0,
         {"Material file [ m.mtl ] could not be read (Input/output error). " + orva::adviceFor(EIO),
          noMaterialLoaded},
         {}, "m.mtl", true},
        {"comments at the end of lines",
         "mtllib m.mtl # the materials\nv 0 0 0 # a corner\nv 1 0 0\nv 0 1 0\nf 1 2 3 # a triangle\n",
         {{"m.mtl", "newmtl red # the only one\n"}}, 0, 0, 1, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        scratch.write("case.obj", c.obj);
        for (const auto& file : c.files) {
            scratch.write(file.first, file.second);
        }
        for (const Link& link : c.links) {
            if (link.hard) {
                std::filesystem::create_hard_link(link.target, link.name);
            } else {
                std::filesystem::create_symlink(link.target, link.name);
            }
        }
        const int materialFilesBefore = decoderCalls::materialFilesParsed();
        const std::uint64_t from = c.partway ? std::filesystem::file_size(c.unread) / 2 : 0;
        const FailingRead unread(c.unread, c.unread.empty() ? 0 : EIO, from);

        orva::ObjText obj;
        std::string problem;
        ASSERT_TRUE(orva::checkObjFile("case.obj", obj, problem)) << problem;
        const orva::ObjShapes made = orva::readObjShapes(std::move(obj));

        EXPECT_EQ(made.problem, "");
        ASSERT_EQ(made.shapes.size(), 1u);
        EXPECT_EQ(made.shapes[0].indices, (std::vector<std::uint32_t>{0, 1, 2}));
        const decoderCalls::ObjHeld held = decoderCalls::lastObjHeld();
        EXPECT_EQ(held.tagValues, c.tagValues);
        EXPECT_EQ(held.skinWeights, c.skinWeights);
        EXPECT_EQ(held.materials, c.materials);
        // A material's settings are never used, so the reader is never given them.
        EXPECT_EQ(held.unknownMaterialSettings, 0u);
        EXPECT_EQ(decoderCalls::materialFilesParsed() - materialFilesBefore, c.materialFilesParsed);
        EXPECT_EQ(made.warnings, c.warnings);
    }
}

// The reader's own warnings, one a line, are shown once each: a file that
// makes one on every line shows a few and counts the rest.
TEST(ObjReaderBoundsTest, TheReadersWarningsAreShownOnceEachAndCounted) {
    ScratchDir scratch;
    std::string text = objTriangle;
    // Each face of two corners is one and the same warning, 10,000 times over.
    text += repeatedText("f 1 2\n", 10000);
    // Groups without a name that end a shape: a warning naming its line each.
    for (int i = 0; i < 8; ++i) {
        text += "g\nf 1 2 3\n";
    }
    scratch.write("case.obj", text);
    orva::ObjText obj;
    std::string problem;
    ASSERT_TRUE(orva::checkObjFile("case.obj", obj, problem)) << problem;
    const orva::ObjShapes made = orva::readObjShapes(std::move(obj));
    EXPECT_EQ(made.problem, "");
    EXPECT_EQ(made.warnings, (Texts{"Degenerated face found", "Empty group name. line: 10005",
                                    "Empty group name. line: 10007", "Empty group name. line: 10009",
                                    "Empty group name. line: 10011", "... and 4 more warnings."}));
}
