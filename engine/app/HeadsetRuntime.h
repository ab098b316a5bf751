#pragma once

#include <cstdint>

// Stand-in for the head-mounted-display runtime, which this platform does not
// have: the calls and records the engine uses, with no headset ever found.

struct ovrHmdStruct;
using ovrSession = ovrHmdStruct*;
using ovrResult = std::int32_t;

constexpr ovrResult ovrSuccess = 0;
constexpr ovrResult ovrErrorNoHeadset = -1;

// Identifies the graphics adapter a headset is attached to.
struct ovrGraphicsLuid {
    char reserved[8];
};

struct ovrSizei {
    int w;
    int h;
};

// What the engine reads of a headset; a Type of 0 means there is none.
struct ovrHmdDesc {
    int Type;
    ovrSizei Resolution;
};

ovrResult ovr_Initialize();
// Opens a session on the headset; without one the session stays null.
ovrResult ovr_Create(ovrSession* session, ovrGraphicsLuid* luid);
ovrHmdDesc ovr_GetHmdDesc(ovrSession session);
void ovr_Destroy(ovrSession session);
void ovr_Shutdown();
