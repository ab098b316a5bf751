/*
 * Reports a working runtime with no headset attached: creation fails, the session stays null, and
 * descriptions are all zero.
 */
#include "app/HeadsetRuntime.h"

ovrResult ovr_Initialize() {
    return ovrSuccess;
}

ovrResult ovr_Create(ovrSession* session, ovrGraphicsLuid* luid) {
    *session = nullptr;
    *luid = ovrGraphicsLuid{};
    return ovrErrorNoHeadset;
}

ovrHmdDesc ovr_GetHmdDesc(ovrSession) {
    return ovrHmdDesc{};
}

void ovr_Destroy(ovrSession) {}

void ovr_Shutdown() {}
