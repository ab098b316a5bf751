#pragma once

#include "core/Node.h"

#include <AL/alc.h>

namespace orva {

// The one output device and its context, shared by every audio object.
extern ALCdevice* audioDevice;
extern ALCcontext* audioContext;
extern bool audioDeviceOpen;

// Opens the default device once per process and makes a 44.1 kHz context current.
// Without a device nothing is opened: every later OpenAL call then does nothing,
// so the program runs on silently.
void openDevice();

// Destroys the context and closes the device when they are open.
void closeDevice();

} // namespace orva

// Base of every audio object: constructing one opens the device on first use.
class NodeOpenAL : public virtual Node {
public:
    NodeOpenAL();
};
