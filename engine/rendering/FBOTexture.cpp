#include "rendering/FBOTexture.h"

#include "rendering/FrameBufferInterface.h"

FBOTexture::FBOTexture(FrameBufferInterface* frameBuffer)
    : NodeResource(true), ProgrammaticTexture(false), frameBuffer(frameBuffer) {
    refresh();
}

void FBOTexture::refresh() {
    // Looked up first, so an unknown channel leaves the texture as it was.
    const FrameBufferChannel& channel = frameBuffer->channels.at(channelIndex);
    if (data != nullptr) {
        unloadImageData();
    }
    setSize(frameBuffer->width, frameBuffer->height, channel.channels);
    unsigned char* pixels = frameBuffer->getPixelData(channelIndex);
    if (pixels == nullptr) {
        // The read-back has been reported; the copy is empty, like an unreadable image.
        setSize(0, 0, channel.channels);
    }
    setTextureData(pixels);
}
