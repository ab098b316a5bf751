#pragma once

#include <string>
#include <vector>

namespace orva {

// Splits at every delimiter; empty pieces are kept except a trailing one.
std::vector<std::string> split(const std::string& text, char delimiter);
std::vector<std::wstring> splitWide(const std::wstring& text, wchar_t delimiter);

// The lines of a text that hold anything, without their line ends ("\n" or
// "\r\n"), as tools and libraries print them.
std::vector<std::string> nonEmptyLines(const std::string& text);

// "year-month-day_seconds" in local time, numbers without leading zeros.
std::string dateTimeString();

} // namespace orva
