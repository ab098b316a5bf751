#include "core/StandardStreams.h"

#include "core/Descriptor.h"

#include <unistd.h>

namespace orva {

namespace {

int heldMemory = -1;
int realStandardError = -1;

} // namespace

int standardError() {
    return realStandardError >= 0 ? realStandardError : STDERR_FILENO;
}

void beginStandardErrorHold(int memory, int real) {
    heldMemory = memory;
    realStandardError = real;
}

void endStandardErrorHold() {
    if (realStandardError >= 0) {
        moveDescriptor(realStandardError, STDERR_FILENO);
    }
    heldMemory = -1;
    realStandardError = -1;
}

} // namespace orva
