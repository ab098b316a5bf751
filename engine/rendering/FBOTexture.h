#pragma once

#include "rendering/ProgrammaticTexture.h"

class FrameBufferInterface;

// A copy of one channel of a frame buffer, taken again at each refresh. The
// frame buffer keeps its own attachments; this texture owns only the copy.
class FBOTexture : public ProgrammaticTexture {
public:
    // Not owned.
    FrameBufferInterface* frameBuffer;
    unsigned channelIndex = 0;

    // Takes the first copy at once.
    explicit FBOTexture(FrameBufferInterface* frameBuffer);

    // Reads the channel back from the card and uploads it as this texture.
    // Throws std::out_of_range when the frame buffer has no channel channelIndex.
    void refresh();
};
