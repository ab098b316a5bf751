#include "core/JsonUtils.h"

#include "core/FileUtils.h"
#include "core/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <json/reader.h>

namespace orva {

const Json::Value* findMember(const Json::Value& object, const std::string& key) {
    return object.isObject() ? object.find(key.data(), key.data() + key.size()) : nullptr;
}

std::string numberText(double value) {
    // Plain digits where they stay short (1000000, 0.035), an exponent elsewhere (1e+308).
    const double magnitude = std::fabs(value);
    const bool plain = value == 0.0 || (magnitude >= 1.0e-4 && magnitude < 1.0e15);
    char text[400];
    const std::to_chars_result written =
        plain ? std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed)
              : std::to_chars(text, text + sizeof(text), value);
    return std::string(text, written.ptr);
}

std::string describeValue(const Json::Value& value) {
    constexpr std::size_t shown = 24;
    switch (value.type()) {
    case Json::nullValue:
        return "null";
    case Json::booleanValue:
        return value.asBool() ? "true" : "false";
    case Json::intValue:
        return std::to_string(value.asLargestInt());
    case Json::uintValue:
        return std::to_string(value.asLargestUInt());
    case Json::realValue:
        return numberText(value.asDouble());
    case Json::stringValue: {
        std::string text = value.asString();
        if (text.size() > shown) {
            std::size_t cut = shown;
            // Never in the middle of a UTF-8 sequence.
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            text = text.substr(0, cut) + "...";
        }
        return "\"" + text + "\"";
    }
    case Json::arrayValue:
        return "a list";
    case Json::objectValue:
        break;
    }
    return "an object";
}

void refuseValue(const std::string& where, const std::string& what, const std::string& expected,
                 const Json::Value& found, const std::string& remedy) {
    Log::error(where + ": " + what + " must be " + expected + ", not " + describeValue(found) +
               "; the file is refused. " + remedy);
}

namespace {

// The member when it can be read as `kind`; null (after the error for a
// member of the wrong kind) when the fallback applies.
const Json::Value* convertibleMember(const Json::Value& object, const std::string& key, Json::ValueType kind,
                                     const char* kindName, const std::string& fallback, const std::string& where) {
    const Json::Value* member = findMember(object, key);
    if (member == nullptr || member->isNull()) {
        return nullptr;
    }
    if (!member->isConvertibleTo(kind)) {
        refuseValue(where, "\"" + key + "\"", kindName, *member,
                    "Fix the value, or remove the key for the default " + fallback + ".");
        return nullptr;
    }
    return member;
}

} // namespace

std::string readString(const Json::Value& object, const std::string& key, const std::string& fallback,
                       const std::string& where) {
    const Json::Value* member =
        convertibleMember(object, key, Json::stringValue, "a string", "\"" + fallback + "\"", where);
    return member != nullptr ? member->asString() : fallback;
}

bool readBool(const Json::Value& object, const std::string& key, bool fallback, const std::string& where) {
    const Json::Value* member =
        convertibleMember(object, key, Json::booleanValue, "true or false", fallback ? "true" : "false", where);
    return member != nullptr ? member->asBool() : fallback;
}

float readFloat(const Json::Value& object, const std::string& key, float fallback, const std::string& where) {
    const Json::Value* member =
        convertibleMember(object, key, Json::realValue, "a number", numberText(fallback), where);
    return member != nullptr ? member->asFloat() : fallback;
}

namespace {

// JsonCpp's own numbering: lines from 1, columns from 1, a line end being
// "\n", "\r\n" or a lone "\r".
void lineAndColumn(const std::string& text, std::size_t offset, int& line, int& column) {
    line = 1;
    std::size_t lineStart = 0;
    offset = std::min(offset, text.size());
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\r') {
            if (i + 1 < offset && text[i + 1] == '\n') {
                ++i;
            }
            ++line;
            lineStart = i + 1;
        } else if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    column = static_cast<int>(offset - lineStart) + 1;
}

// Where the nesting of arrays and objects first passes limit, skipping
// strings and comments; the text's end when it never does.
std::size_t nestingPast(const std::string& text, std::size_t limit) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') {
                    ++i;
                }
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = std::min(text.find('\n', i), text.size());
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return i;
            }
        } else if (c == ']' || c == '}') {
            depth = depth > 0 ? depth - 1 : 0;
        }
    }
    return text.size();
}

std::string located(const std::string& path, const std::string& text, std::size_t offset) {
    int line = 0;
    int column = 0;
    lineAndColumn(text, offset, line, column);
    return "JSON file \"" + path + "\" does not parse: line " + std::to_string(line) + ", column " +
           std::to_string(column) + ": ";
}

// The parser's texts end with or without a full stop; ours always do.
std::string sentence(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    if (!text.empty() && text.back() != '.') {
        text += '.';
    }
    return text;
}

std::string withAdvice(const std::string& message, const std::string& advice) {
    return advice.empty() ? message : message + " " + advice;
}

// The reader's deepest nesting (JsonCpp's fixed limit for Json::Reader).
constexpr std::size_t readerNestingLimit = 1000;

} // namespace

bool parseJsonText(const std::string& path, const std::string& text, Json::Value& root, const std::string& advice,
                   void (*report)(const std::string&)) {
    if (report == nullptr) {
        report = Log::error;
    }
    Json::Reader reader;
    std::string message;
    try {
        if (reader.parse(text, root, false)) {
            return true;
        }
        const std::vector<Json::Reader::StructuredError> errors = reader.getStructuredErrors();
        if (errors.empty()) {
            message = "JSON file \"" + path + "\" does not parse: " + reader.getFormattedErrorMessages();
        } else {
            const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, errors[0].offset_start));
            message = located(path, text, offset) + sentence(errors[0].message);
        }
    } catch (const std::exception& thrown) {
        // The reader throws rather than recursing past its nesting limit.
        const std::size_t deep = nestingPast(text, readerNestingLimit);
        message = deep < text.size() ? located(path, text, deep) + "arrays and objects nest deeper than " +
                                           std::to_string(readerNestingLimit) + " levels."
                                     : "JSON file \"" + path + "\" does not parse: " + sentence(thrown.what());
    }
    // The reader may have built part of the document before it failed.
    root = Json::Value();
    report(withAdvice(message, advice));
    return false;
}

bool readJsonFile(const std::string& path, Json::Value& root, const std::string& advice,
                  void (*report)(const std::string&)) {
    if (report == nullptr) {
        report = Log::error;
    }
    FileRead read = readRegularFile(path, jsonFile);
    if (!read.ok) {
        root = Json::Value();
        report(withAdvice("File \"" + path + "\" " + read.problem, advice));
        return false;
    }
    Log::info("File \"" + path + "\" read.");
    return parseJsonText(path, read.content, root, advice, report);
}

} // namespace orva
