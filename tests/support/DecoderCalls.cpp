/*
 * Counts calls into libsndfile, FreeType and tinyobjloader through linker wrappers. Each wrapper
 * bumps a file-scope counter and forwards to the real function. The OBJ wrapper also rebuilds the
 * ObjHeld snapshot after every parse from the parser's outputs. The decoderCalls getters only read
 * this state, and nothing resets the counters, so a test compares values taken before and after a
 * call.
 */
#include "DecoderCalls.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <sndfile.h>
#include <tiny_obj_loader.h>

namespace {

// Process-wide counters that start at zero and only grow. objHeld describes only the latest OBJ
// parse.
long long frames = 0;
int faces = 0;
int objFiles = 0;
int materialFiles = 0;
decoderCalls::ObjHeld objHeld;

} // namespace

// The linker sends the binary's own calls here (--wrap); the libraries stay
// reachable under their __real_ names.
extern "C" {
sf_count_t __real_sf_readf_short(SNDFILE* sound, short* samples, sf_count_t count);
FT_Error __real_FT_New_Memory_Face(FT_Library library, const FT_Byte* base, FT_Long size, FT_Long index,
                                   FT_Face* face);

sf_count_t __wrap_sf_readf_short(SNDFILE* sound, short* samples, sf_count_t count) {
    const sf_count_t read = __real_sf_readf_short(sound, samples, count);
    // Only positive counts are added, so a zero or negative return adds nothing.
    if (read > 0) {
        frames += read;
    }
    return read;
}

FT_Error __wrap_FT_New_Memory_Face(FT_Library library, const FT_Byte* base, FT_Long size, FT_Long index,
                                   FT_Face* face) {
    // Counted before the real call, so a face that fails to open still counts.
    ++faces;
    return __real_FT_New_Memory_Face(library, base, size, index, face);
}

// tinyobj::LoadObj, the overload that reads a stream, by its mangled name.
bool __real__ZN7tinyobj7LoadObjEPNS_8attrib_tEPSt6vectorINS_7shape_tESaIS3_EEPS2_INS_10material_tESaIS7_EEPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESH_PSiPNS_14MaterialReaderEbb(
    tinyobj::attrib_t* attrib, std::vector<tinyobj::shape_t>* shapes, std::vector<tinyobj::material_t>* materials,
    std::string* warnings, std::string* errors, std::istream* stream, tinyobj::MaterialReader* materialReader,
    bool triangulate, bool defaultVertexColours);

bool __wrap__ZN7tinyobj7LoadObjEPNS_8attrib_tEPSt6vectorINS_7shape_tESaIS3_EEPS2_INS_10material_tESaIS7_EEPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESH_PSiPNS_14MaterialReaderEbb(
    tinyobj::attrib_t* attrib, std::vector<tinyobj::shape_t>* shapes, std::vector<tinyobj::material_t>* materials,
    std::string* warnings, std::string* errors, std::istream* stream, tinyobj::MaterialReader* materialReader,
    bool triangulate, bool defaultVertexColours) {
    // Counted before parsing, whether or not the parse succeeds.
    ++objFiles;
    const bool read =
        __real__ZN7tinyobj7LoadObjEPNS_8attrib_tEPSt6vectorINS_7shape_tESaIS3_EEPS2_INS_10material_tESaIS7_EEPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESH_PSiPNS_14MaterialReaderEbb(
            attrib, shapes, materials, warnings, errors, stream, materialReader, triangulate, defaultVertexColours);
    // Rebuilt from scratch, so it reflects only this file, even after a failed parse. shapes,
    // attrib and materials are dereferenced and must not be null.
    objHeld = decoderCalls::ObjHeld();
    for (const tinyobj::shape_t& shape : *shapes) {
        for (const tinyobj::tag_t& tag : shape.mesh.tags) {
            // Sums values over every tag of every shape: a tag with 3 ints plus one with 1 string
            // adds 4.
            objHeld.tagValues += tag.intValues.size() + tag.floatValues.size() + tag.stringValues.size();
        }
    }
    objHeld.skinWeights = attrib->skin_weights.size();
    objHeld.materials = materials->size();
    for (const tinyobj::material_t& material : *materials) {
        // Adds the number of unknown parameter entries held by each material.
        objHeld.unknownMaterialSettings += material.unknown_parameter.size();
    }
    return read;
}

// tinyobj::LoadMtl, by its mangled name.
void __real__ZN7tinyobj7LoadMtlEPSt3mapINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiSt4lessIS6_ESaISt4pairIKS6_iEEEPSt6vectorINS_10material_tESaISG_EEPSiPS6_SL_(
    std::map<std::string, int>* materialMap, std::vector<tinyobj::material_t>* list, std::istream* stream,
    std::string* warnings, std::string* errors);

void __wrap__ZN7tinyobj7LoadMtlEPSt3mapINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiSt4lessIS6_ESaISt4pairIKS6_iEEEPSt6vectorINS_10material_tESaISG_EEPSiPS6_SL_(
    std::map<std::string, int>* materialMap, std::vector<tinyobj::material_t>* list, std::istream* stream,
    std::string* warnings, std::string* errors) {
    // Counted before the real call, whatever it then does.
    ++materialFiles;
    __real__ZN7tinyobj7LoadMtlEPSt3mapINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiSt4lessIS6_ESaISt4pairIKS6_iEEEPSt6vectorINS_10material_tESaISG_EEPSiPS6_SL_(
        materialMap, list, stream, warnings, errors);
}
}

long long decoderCalls::framesDecoded() {
    return frames;
}

int decoderCalls::facesMade() {
    return faces;
}

int decoderCalls::objFilesParsed() {
    return objFiles;
}

int decoderCalls::materialFilesParsed() {
    return materialFiles;
}

decoderCalls::ObjHeld decoderCalls::lastObjHeld() {
    return objHeld;
}
