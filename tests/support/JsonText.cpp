/*
 * Parses JSON for tests, failing on errors, and encodes UTF-32 text as UTF-16 or UTF-32 bytes.
 */
#include "JsonText.h"

#include <gtest/gtest.h>
#include <json/reader.h>

Json::Value parseJson(const std::string& text) {
    Json::Reader reader;
    Json::Value value;
    EXPECT_TRUE(reader.parse(text, value, false)) << text << "\n" << reader.getFormattedErrorMessages();
    return value;
}

std::string wideText(const std::u32string& text, int unitBytes, bool bigEndian, bool withMark) {
    const std::u32string marked = withMark ? U"\uFEFF" + text : text;
    std::string bytes;
    for (const char32_t c : marked) {
        for (int i = 0; i < unitBytes; ++i) {
            // Example: unitBytes 2 and U+0041 give bytes 00 41 big-endian, 41 00 little-endian.
            const int shift = 8 * (bigEndian ? unitBytes - 1 - i : i);
            bytes += static_cast<char>((c >> shift) & 0xFF);
        }
    }
    return bytes;
}
