#include "rendering/PictureInput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace orva {

namespace {

constexpr std::size_t bufferBytes = 16 * 1024;

} // namespace

PictureInput::PictureInput(int descriptor) : descriptor(descriptor), buffer(bufferBytes) {}

bool PictureInput::fill() {
    if (end == buffer.size()) {
        if (begin == 0) {
            return false;
        }
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer.data() + end, buffer.size() - end);
        if (n > 0) {
            end += static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        failure = n < 0 ? errno : 0;
        atEnd = true;
        return false;
    }
}

const unsigned char* PictureInput::head(std::size_t count, std::size_t& got) {
    count = count < buffer.size() ? count : buffer.size();
    while (end - begin < count && fill()) {
    }
    // A file shorter than asked for is whole in the buffer: its end is found
    // again by the read that needs more.
    atEnd = false;
    got = end - begin < count ? end - begin : count;
    return buffer.data() + begin;
}

std::size_t PictureInput::read(void* into, std::size_t most) {
    // What is buffered, or one read's worth: the end of the file counts as
    // reached only when a reader asks for more than it has.
    if (begin == end && !fill()) {
        return 0;
    }
    const std::size_t n = end - begin < most ? end - begin : most;
    std::memcpy(into, buffer.data() + begin, n);
    begin += n;
    return n;
}

std::size_t PictureInput::next(const unsigned char*& bytes) {
    if (begin == end && !fill()) {
        return 0;
    }
    bytes = buffer.data() + begin;
    const std::size_t n = end - begin;
    begin = end;
    return n;
}

void PictureInput::skip(std::uint64_t count) {
    const std::size_t buffered = end - begin;
    if (count <= buffered) {
        begin += static_cast<std::size_t>(count);
        return;
    }
    begin = end = 0;
    // A skip past the end is found by the next read.
    if (::lseek(descriptor, static_cast<off_t>(count - buffered), SEEK_CUR) < 0) {
        failure = errno;
        atEnd = true;
    }
}

void PictureInput::rewind() {
    begin = end = 0;
    atEnd = false;
    failure = 0;
    if (::lseek(descriptor, 0, SEEK_SET) < 0) {
        failure = errno;
        atEnd = true;
    }
}

} // namespace orva
