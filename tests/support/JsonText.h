#pragma once

#include <json/value.h>
#include <string>

// The value of a JSON text written in a test; a text that does not parse fails
// the test (and gives null).
Json::Value parseJson(const std::string& text);

// A text as an editor saves it in UTF-16 (unitBytes 2) or UTF-32 (unitBytes
// 4), in either byte order, with or without a byte order mark; characters
// past U+FFFF are not needed.
std::string wideText(const std::u32string& text, int unitBytes, bool bigEndian, bool withMark);
