#pragma once

#include "rendering/FrameBufferInterface.h"

// One RGBA colour texture and one depth render buffer at the frame-buffer size
// of the window whose context is current.
class StandardFrameBuffer : public FrameBufferInterface {
public:
    explicit StandardFrameBuffer(bool autoRelease);
};
