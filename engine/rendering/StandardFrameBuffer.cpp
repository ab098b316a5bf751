#include "rendering/StandardFrameBuffer.h"

#include <GLFW/glfw3.h>

StandardFrameBuffer::StandardFrameBuffer(bool autoRelease)
    : NodeResource(autoRelease), FrameBufferInterface({}, 1, 1, autoRelease) {
    channels.push_back({0, GL_RGBA, 4, GL_COLOR_ATTACHMENT0, GL_BYTE, GL_RGBA, 0});
    channels.push_back({1, GL_DEPTH_COMPONENT, 1, GL_DEPTH_ATTACHMENT, 0, GL_DEPTH_COMPONENT, 0});
    // Without a current window the frame buffer stays 1 x 1.
    if (GLFWwindow* current = glfwGetCurrentContext()) {
        int w = 0;
        int h = 0;
        glfwGetFramebufferSize(current, &w, &h);
        width = static_cast<unsigned>(w);
        height = static_cast<unsigned>(h);
    }
    // Even at 1 x 1: the first load ran before there were any channels to attach.
    load();
}
