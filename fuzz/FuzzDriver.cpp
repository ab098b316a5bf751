// The libFuzzer program of one target, chosen when it is built.
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

#ifndef FUZZ_TARGET_NAME
#error "FUZZ_TARGET_NAME names the target this program runs"
#endif

namespace {

// Set in LLVMFuzzerInitialize, which runs before any input reaches LLVMFuzzerTestOneInput.
const fuzz::Target* chosen = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    chosen = fuzz::findTarget(FUZZ_TARGET_NAME);
    if (chosen == nullptr) {
        std::fprintf(stderr, "no fuzz target is named \"%s\"\n", FUZZ_TARGET_NAME);
        // An unknown name ends the run with status 2 before any input is tried.
        std::exit(2);
    }
    fuzz::quietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return chosen->run(data, size);
}
