/*
 * Wraps the zlib helpers so a failed stream fails the current test and yields an empty string.
 */
#include "PngFile.h"

#include <gtest/gtest.h>

std::string deflatedZeros(std::size_t bytes) {
    const std::optional<std::string> stream = picturefiles::deflatedZeros(bytes);
    EXPECT_TRUE(stream.has_value()) << "zlib failed";
    return stream.value_or("");
}

std::string deflated(const std::string& data) {
    const std::optional<std::string> stream = picturefiles::deflated(data);
    EXPECT_TRUE(stream.has_value()) << "zlib failed";
    return stream.value_or("");
}
