/*
 * Text helpers: one template splits narrow or wide strings at a delimiter, nonEmptyLines builds on
 * split to give clean line lists, and dateTimeString formats the current local date.
 */
#include "core/StringUtils.h"

#include <ctime>
#include <utility>

namespace orva {

namespace {
// Empty pieces between delimiters are kept but a trailing one is not: "a,,b," gives "a", "", "b",
// and empty text gives no pieces.
template <typename String>
std::vector<String> splitAt(const String& text, typename String::value_type delimiter) {
    std::vector<String> pieces;
    String piece;
    for (auto c : text) {
        if (c == delimiter) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    return pieces;
}
} // namespace

std::vector<std::string> split(const std::string& text, char delimiter) {
    return splitAt(text, delimiter);
}

std::vector<std::wstring> splitWide(const std::wstring& text, wchar_t delimiter) {
    return splitAt(text, delimiter);
}

std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::string& line : split(text, '\n')) {
        // Drops one carriage return so "\r\n" endings work; a line that was only "\r" then falls
        // out as empty.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::string dateTimeString() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant form fills a local tm instead of shared static storage.
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday) + "_" + std::to_string(static_cast<long long>(now));
}

} // namespace orva
