#include "rendering/FrameBufferInterface.h"

#include "core/Log.h"
#include "rendering/DrawState.h"
#include "rendering/GLState.h"

#include <cstdlib>
#include <string>
#include <utility>

std::deque<GLuint> FrameBufferInterface::frameBufferStack;

namespace {

// Code that draws into a frame buffer is outside the draw path more often than
// not (it makes, fills and reads textures), so every switch starts the record afresh.
void bindBoth(GLuint frameBuffer) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffer);
    DrawState::reset();
}

} // namespace

FrameBufferInterface::FrameBufferInterface(std::vector<FrameBufferChannel> channels, unsigned width,
                                           unsigned height, bool autoRelease)
    : NodeResource(autoRelease), channels(std::move(channels)), width(width), height(height) {
    load();
}

FrameBufferInterface::~FrameBufferInterface() {
    unload();
}

void FrameBufferInterface::load() {
    // A reload (a resize) replaces the objects on the card; the old ones go first.
    unload();
    glGenFramebuffers(1, &frameBufferId);
    bindFrameBuffer();
    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);
    for (FrameBufferChannel& channel : channels) {
        if (channel.kind == 0) {
            glGenTextures(1, &channel.id);
            glBindTexture(GL_TEXTURE_2D, channel.id);
            glTexImage2D(GL_TEXTURE_2D, 0, channel.internalFormat, w, h, 0, channel.pixelFormat, channel.pixelType,
                         nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, scaleModeMag);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, scaleModeMin);
            glFramebufferTexture2D(GL_FRAMEBUFFER, channel.attachment, GL_TEXTURE_2D, channel.id, 0);
        } else if (channel.kind == 1) {
            glGenRenderbuffers(1, &channel.id);
            glBindRenderbuffer(GL_RENDERBUFFER, channel.id);
            glRenderbufferStorage(GL_RENDERBUFFER, static_cast<GLenum>(channel.internalFormat), w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, channel.attachment, GL_RENDERBUFFER, channel.id);
        }
    }
    popFramebuffer();
    NodeLoadable::load();
}

void FrameBufferInterface::unload() {
    glDeleteFramebuffers(1, &frameBufferId);
    frameBufferId = 0;
    for (FrameBufferChannel& channel : channels) {
        if (channel.kind == 0) {
            glDeleteTextures(1, &channel.id);
            channel.id = 0;
        } else if (channel.kind == 1) {
            glDeleteRenderbuffers(1, &channel.id);
            channel.id = 0;
        }
    }
    DrawState::reset();
    NodeLoadable::unload();
}

void FrameBufferInterface::bindFrameBuffer() {
    frameBufferStack.push_back(frameBufferId);
    bindBoth(frameBufferId);
}

void FrameBufferInterface::popFramebuffer() {
    if (!frameBufferStack.empty()) {
        frameBufferStack.pop_back();
    }
    bindBoth(frameBufferStack.empty() ? 0 : frameBufferStack.back());
}

unsigned char* FrameBufferInterface::getPixelData(unsigned channelIndex) {
    const FrameBufferChannel& channel = channels.at(channelIndex);
    const std::size_t size = static_cast<std::size_t>(channel.channels) * width * height;
    // Zeroed, so a channel that cannot be read hands out no stale heap bytes.
    auto* buffer = static_cast<unsigned char*>(std::calloc(size, 1));
    if (buffer == nullptr) {
        if (size > 0) {
            Log::error("Frame buffer read-back of " + std::to_string(size) + " bytes could not be allocated.");
        }
        return nullptr;
    }
    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);
    orva::TightRows alignment(GL_PACK_ALIGNMENT);
    if (channel.kind == 0) {
        glBindTexture(GL_TEXTURE_2D, channel.id);
        glGetTexImage(GL_TEXTURE_2D, 0, channel.pixelFormat, GL_UNSIGNED_BYTE, buffer);
        DrawState::reset();
    } else if (channel.kind == 1) {
        // A render buffer is not a texture (binding its name as one would make a
        // stray texture); it is read through the frame buffer it is attached to.
        const GLuint previousRead = orva::boundName(GL_READ_FRAMEBUFFER_BINDING);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBufferId);
        if (channel.pixelFormat != GL_DEPTH_COMPONENT && channel.pixelFormat != GL_STENCIL_INDEX &&
            channel.pixelFormat != GL_DEPTH_STENCIL) {
            glReadBuffer(channel.attachment);
        }
        glReadPixels(0, 0, w, h, channel.pixelFormat, GL_UNSIGNED_BYTE, buffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, previousRead);
    }
    return buffer;
}
