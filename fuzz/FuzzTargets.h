#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// One way outside bytes come into the engine. `run` hands the bytes to the
// engine's own entry for them and must come back, whatever they are: a crash,
// a sanitizer report, a hang or runaway memory is a fault to mend.
struct Target {
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

// Every target, by name; scripts/fuzz.sh lists the same names.
const std::vector<Target>& targets();
// Null when no target has the name.
const Target* findTarget(const std::string& name);

// Quiets the engine for a run of many inputs: messages go nowhere and an error
// is reported, not fatal, so one input's refusal does not end the run; sound
// goes to OpenAL's null output. Called before the first input.
void quietEngine();

} // namespace fuzz
