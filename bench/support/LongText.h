#pragma once

#include <cstddef>
#include <string>

class TextArea;

// Text of words of one to nine letters, each followed by a space, to at least
// `length` characters.
std::wstring prose(std::size_t length);

// The glyph elements of every line the area shows.
std::size_t glyphsShown(const TextArea& area);
