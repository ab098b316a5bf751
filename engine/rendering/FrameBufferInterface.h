#pragma once

#include "core/NodeResource.h"

#include <GL/glew.h>
#include <cstdint>
#include <deque>
#include <vector>

// One attachment of a frame buffer.
struct FrameBufferChannel {
    // 0 texture attachment, 1 render-buffer attachment; other kinds are skipped.
    std::int32_t kind;
    // Texture internal format or render-buffer storage format.
    GLint internalFormat;
    // Bytes per pixel when read back.
    std::uint32_t channels;
    GLenum attachment;
    // Type and format that go with the (absent) initial texture data.
    GLenum pixelType;
    GLenum pixelFormat;
    // Texture or render-buffer name; 0 while unloaded.
    GLuint id;
};

// Owns one GL frame-buffer object and its attachments. Bindings nest through
// frameBufferStack, so a pass into a frame buffer gives back whatever was bound before.
class FrameBufferInterface : public virtual NodeResource {
public:
    // The frame buffers bound by nested passes, innermost last.
    static std::deque<GLuint> frameBufferStack;

    GLuint frameBufferId = 0;
    std::vector<FrameBufferChannel> channels;
    unsigned width;
    unsigned height;
    GLint scaleModeMag = GL_LINEAR;
    GLint scaleModeMin = GL_LINEAR;

    // Loads at once.
    FrameBufferInterface(std::vector<FrameBufferChannel> channels, unsigned width, unsigned height, bool autoRelease);
    FrameBufferInterface(const FrameBufferInterface&) = delete;
    FrameBufferInterface& operator=(const FrameBufferInterface&) = delete;
    ~FrameBufferInterface() override;

    // Always (re)creates the frame buffer and every attachment at the current size.
    void load() override;
    void unload() override;

    // Pushes this frame buffer and binds it for reading and drawing.
    void bindFrameBuffer();
    // Drops the innermost binding and rebinds the enclosing frame buffer, or the window.
    static void popFramebuffer();

    // A malloc'd copy of the channel's pixels, bottom row first, channels bytes a
    // pixel; the caller owns it. Null, with an error, when there is no memory for
    // it. Throws std::out_of_range for an unknown channel.
    unsigned char* getPixelData(unsigned channelIndex);
};
