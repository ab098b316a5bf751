#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The working folder of the targets whose files name other files by paths
// relative to it (scenario entries, sampler definitions, an OBJ's material
// files) or that write one (the settings file's defaults): a fresh folder of
// their own, so no input reads or writes the repository's files, removed when
// the process ends. It holds no picture and no mesh the engine would upload,
// so nothing an input names reaches GL, which has no context under the fuzzer;
// the files the engine's default assets and the shipped scenario name are tiny
// stand-ins.
//
// Made and entered on first use; later calls do nothing. Paths given to the
// fuzzer program itself must therefore be absolute (scripts/fuzz.sh's are).
void enterScratchFolder();

// Writes the bytes to a file of the scratch folder (a path relative to it),
// replacing what was there.
void writeScratchFile(const std::string& path, const std::uint8_t* data, std::size_t size);

} // namespace fuzz
