#include "core/JsonUtils.h"

#include "core/FileUtils.h"
#include "core/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <json/reader.h>
#include <limits>
#include <utility>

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

JsonSource::JsonSource(std::string where, Kinds kinds, std::string remedy)
    : where(std::move(where)), kinds(kinds), remedy(std::move(remedy)) {}

JsonSource::JsonSource(const char* where, Kinds kinds, std::string remedy)
    : JsonSource(std::string(where), kinds, std::move(remedy)) {}

JsonSource JsonSource::within(const std::string& key, std::string remedy) const {
    return JsonSource(where + ", \"" + key + "\"", kinds, std::move(remedy));
}

namespace {

bool isNumber(const Json::Value& v) {
    return v.isNumeric();
}

// A number for true or false, as the JSON library converts it.
bool isBoolLike(const Json::Value& v) {
    return v.isBool() || v.isNumeric();
}

bool isWhole(const Json::Value& v) {
    return v.isInt();
}

bool isText(const Json::Value& v) {
    return v.isString();
}

bool isConvertibleText(const Json::Value& v) {
    return v.isString() || v.isBool() || v.isNumeric();
}

// The member when it is of an accepted kind; null (after the error for a
// member of another kind) when the fallback applies. removed is what the
// remedy says removing the key gives.
const Json::Value* acceptedMember(const Json::Value& object, const std::string& key,
                                  bool (*accepts)(const Json::Value&), const std::string& expected,
                                  const std::string& removed, const JsonSource& source) {
    const Json::Value* member = findMember(object, key);
    if (member == nullptr || (member->isNull() && source.kinds == JsonSource::Converted)) {
        return nullptr;
    }
    if (!accepts(*member)) {
        refuseValue(source.where, "\"" + key + "\"", expected, *member,
                    source.remedy.empty() ? "Fix the value, or remove the key for " + removed + "." : source.remedy);
        return nullptr;
    }
    return member;
}

std::string theDefault(const std::string& value) {
    return "the default " + value;
}

} // namespace

std::string readString(const Json::Value& object, const std::string& key, const std::string& fallback,
                       const JsonSource& source) {
    const Json::Value* member =
        acceptedMember(object, key, source.kinds == JsonSource::Converted ? isConvertibleText : isText, "a string",
                       theDefault("\"" + fallback + "\""), source);
    return member != nullptr ? member->asString() : fallback;
}

bool readBool(const Json::Value& object, const std::string& key, bool fallback, const JsonSource& source) {
    const Json::Value* member =
        acceptedMember(object, key, isBoolLike, "true or false", theDefault(fallback ? "true" : "false"), source);
    return member != nullptr ? member->asBool() : fallback;
}

double readDouble(const Json::Value& object, const std::string& key, double fallback, const JsonSource& source) {
    const Json::Value* member =
        acceptedMember(object, key, isNumber, "a number", theDefault(numberText(fallback)), source);
    return member != nullptr ? member->asDouble() : fallback;
}

float readFloat(const Json::Value& object, const std::string& key, float fallback, const JsonSource& source) {
    const double value = readDouble(object, key, fallback, source);
    // Past the float range the cast itself is undefined; callers bound what they keep.
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
        const float infinity = std::numeric_limits<float>::infinity();
        return value > 0.0 ? infinity : -infinity;
    }
    return static_cast<float>(value);
}

int readInt(const Json::Value& object, const std::string& key, int fallback, const JsonSource& source) {
    const Json::Value* member =
        acceptedMember(object, key, isWhole, "a whole number from -2147483648 to 2147483647",
                       theDefault(std::to_string(fallback)), source);
    return member != nullptr ? member->asInt() : fallback;
}

const Json::Value* readObject(const Json::Value& object, const std::string& key, const std::string& expected,
                              const std::string& removed, const JsonSource& source) {
    return acceptedMember(object, key, [](const Json::Value& v) { return v.isObject(); }, expected, removed, source);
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

// Where the first text after the value ending at offset begins, past white
// space and comments; the text's end when nothing follows. A comment left
// open counts as text.
std::size_t textAfter(const std::string& text, std::size_t offset) {
    std::size_t i = std::min(offset, text.size());
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            i = std::min(text.find_first_of("\r\n", i), text.size());
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) {
                return i;
            }
            i = end + 2;
        } else {
            return i;
        }
    }
    return text.size();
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
            // The reader stops after the first value and ignores the rest: a
            // second value, or a stray bracket, would pass unseen.
            const std::size_t extra = textAfter(text, static_cast<std::size_t>(std::max<std::ptrdiff_t>(
                                                          0, root.getOffsetLimit())));
            if (extra == text.size()) {
                return true;
            }
            message = located(path, text, extra) + "more text follows the JSON value; a file holds one value.";
        } else if (const std::vector<Json::Reader::StructuredError> errors = reader.getStructuredErrors();
                   errors.empty()) {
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
    // The reader may have built part of the document before it failed, or
    // all of the first value.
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
