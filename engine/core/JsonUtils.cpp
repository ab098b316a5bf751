#include "core/JsonUtils.h"

#include "core/FileUtils.h"
#include "core/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <json/reader.h>
#include <limits>
#include <memory>
#include <string_view>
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
                                  const std::function<bool(const Json::Value&)>& accepts, const std::string& expected,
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

int readInt(const Json::Value& object, const std::string& key, int fallback, const JsonSource& source, int least) {
    const auto inRange = [least](const Json::Value& v) { return isWhole(v) && v.asInt() >= least; };
    const Json::Value* member =
        acceptedMember(object, key, inRange,
                       "a whole number from " + std::to_string(least) + " to " +
                           std::to_string(std::numeric_limits<int>::max()),
                       theDefault(std::to_string(fallback)), source);
    return member != nullptr ? member->asInt() : fallback;
}

const Json::Value* readObject(const Json::Value& object, const std::string& key, const std::string& expected,
                              const std::string& removed, const JsonSource& source) {
    return acceptedMember(object, key, [](const Json::Value& v) { return v.isObject(); }, expected, removed, source);
}

namespace {

// The deepest nesting of lists and objects a file may have; the parser
// recurses once a level.
constexpr std::size_t maxNesting = 1000;

// A UTF-8 byte order mark, which some editors write at the start of a file.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// JsonCpp's own numbering: lines from 1, columns from 1, a line end being
// "\n", "\r\n" or a lone "\r".
void lineAndColumn(std::string_view text, std::size_t offset, int& line, int& column) {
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

// What a pass over the text finds before anything is built: the values it
// holds (a key is part of its member, not a value), where its nesting first
// passes maxNesting, and the first byte that JSON text never holds: a NUL
// outside a string (JsonCpp would take it for the end of the text and pass
// over all that follows) or a control character written bare in a string. The
// pass stops at that byte. Strings and comments are passed over. For text
// that does not parse the count is rough; the parser then says what is wrong.
struct TextShape {
    std::size_t values = 0;
    std::size_t tooDeepAt = std::string_view::npos;
    std::size_t badByteAt = std::string_view::npos;
    // Where the text before the byte ends: at the byte, or at the start of
    // the string or comment it stands in.
    std::size_t cutAt = std::string_view::npos;
    bool badByteInString = false;
    // Whether a whole top-level value (a list, an object, a string or a word)
    // ends before the cut. Only then can the text before it be the file's one
    // value, or hold a fault of its own that the parser names.
    bool afterValue = false;
};

bool isControl(char c) {
    return static_cast<unsigned char>(c) < 0x20;
}

bool opensComment(std::string_view text, std::size_t at) {
    return text[at] == '/' && at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '*');
}

// A byte of a number, true, false or null (or of a stray word the parser refuses).
bool isWordLetter(std::string_view text, std::size_t at) {
    return text[at] != '\0' && !opensComment(text, at) &&
           std::string_view("[]{}\",: \t\r\n").find(text[at]) == std::string_view::npos;
}

TextShape shapeOf(std::string_view text) {
    TextShape shape;
    const auto badByte = [&shape](std::size_t at, std::size_t cut, bool inString, bool afterValue) {
        shape.badByteAt = at;
        shape.cutAt = cut;
        shape.badByteInString = inString;
        shape.afterValue = afterValue;
    };
    std::size_t starts = 0; // every list, object, string, number and word
    std::size_t keys = 0;   // every ':' follows a key, which is a string
    std::size_t depth = 0;
    bool inWord = false;     // a number, true, false or null
    bool valueEnded = false; // a top-level value has ended
    for (std::size_t i = 0; i < text.size() && shape.badByteAt == std::string_view::npos; ++i) {
        const char c = text[i];
        if (c == '\0') {
            // Between two letters the NUL splits a word (fal, NUL, se): the
            // word has not ended, so neither has the value.
            std::size_t next = i;
            while (next < text.size() && text[next] == '\0') {
                ++next;
            }
            const bool splitsWord = inWord && next < text.size() && isWordLetter(text, next);
            badByte(i, i, false, valueEnded || (inWord && depth == 0 && !splitsWord));
            break;
        }
        const bool wordLetter = isWordLetter(text, i);
        if (wordLetter && !inWord) {
            ++starts;
        } else if (!wordLetter && inWord && depth == 0) {
            valueEnded = true;
        }
        inWord = wordLetter;
        if (c == '"') {
            ++starts;
            const std::size_t open = i;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    ++i;
                }
                if (isControl(text[i])) {
                    badByte(i, open, true, valueEnded);
                    break;
                }
            }
            if (depth == 0 && i < text.size() && text[i] == '"') {
                valueEnded = true;
            }
        } else if (opensComment(text, i)) {
            std::size_t end = 0;
            if (text[i + 1] == '/') {
                end = std::min(text.find_first_of("\r\n", i), text.size());
            } else {
                end = text.find("*/", i + 2);
                end = end == std::string_view::npos ? text.size() : end + 2;
            }
            const std::size_t nul = text.substr(i, end - i).find('\0');
            if (nul != std::string_view::npos) {
                badByte(i + nul, i, false, valueEnded);
            }
            i = end - 1;
        } else if (c == '[' || c == '{') {
            ++starts;
            if (++depth > maxNesting && shape.tooDeepAt == std::string_view::npos) {
                shape.tooDeepAt = i;
            }
        } else if (c == ']' || c == '}') {
            depth = depth > 0 ? depth - 1 : 0;
            valueEnded = valueEnded || depth == 0;
        } else if (c == ':') {
            ++keys;
        }
    }
    shape.values = starts > keys ? starts - keys : 0;
    return shape;
}

std::string located(const std::string& path, int line, int column) {
    return "JSON file \"" + path + "\" does not parse: line " + std::to_string(line) + ", column " +
           std::to_string(column) + ": ";
}

std::string located(const std::string& path, std::string_view text, std::size_t offset) {
    int line = 0;
    int column = 0;
    lineAndColumn(text, offset, line, column);
    return located(path, line, column);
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

// Where the parser's first complaint ("* Line 3, Column 7\n  ...") stands;
// false when it names no place.
bool complaintPlace(const std::string& complaints, int& line, int& column) {
    return std::sscanf(complaints.c_str(), "* Line %d, Column %d", &line, &column) == 2;
}

// The parser's first complaint, "* Line 3, Column 7\n  Missing ':' after
// object member name.\n...", as ours: where, then what, the key that is given
// twice named as messages name values.
std::string firstComplaint(const std::string& path, const std::string& complaints) {
    int line = 0;
    int column = 0;
    const std::size_t what = complaints.find("\n  ");
    if (!complaintPlace(complaints, line, column) || what == std::string::npos) {
        return "JSON file \"" + path + "\" does not parse: " + sentence(complaints);
    }
    std::string message = complaints.substr(what + 3, complaints.find('\n', what + 3) - (what + 3));
    const std::string duplicate = "Duplicate key: '";
    if (message.size() > duplicate.size() && message.compare(0, duplicate.size(), duplicate) == 0 &&
        message.back() == '\'') {
        const std::string key = message.substr(duplicate.size(), message.size() - duplicate.size() - 1);
        message = "the key " + describeValue(Json::Value(key)) + " is given twice in one object; give it once.";
    } else if (message.rfind("Extra non-whitespace after JSON value", 0) == 0) {
        message = "more text follows the JSON value; a file holds one value.";
    }
    return located(path, line, column) + sentence(message);
}

// Strict but for comments, which the game's files use: nothing may follow the
// value, no key may be given twice, no trailing commas, quotes or bare words.
std::unique_ptr<Json::CharReader> strictReader() {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    // The settings' own messages explain a root that is not an object.
    builder["strictRoot"] = false;
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = true;
    builder["allowTrailingCommas"] = false;
    // JsonCpp counts the values on the way down, the innermost included: a
    // number in the innermost of 1,000 lists is its 1,001st. The pass before
    // the parse refuses a 1,001st list or object with its line and column, so
    // this limit never refuses a file; it only keeps the parser's recursion
    // bounded.
    builder["stackLimit"] = static_cast<int>(maxNesting) + 1;
    // The mark is taken off before the parse, so lines and columns count from after it.
    builder["skipBom"] = false;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

// What stops a text from becoming a tree, before any is built; "" when nothing does.
std::string refusedUnparsed(const std::string& path, std::string_view text, const TextShape& shape) {
    if (shape.tooDeepAt != std::string_view::npos) {
        return located(path, text, shape.tooDeepAt) + "lists and objects nest deeper than the " +
               countText(maxNesting) + " levels allowed for a JSON file.";
    }
    if (shape.values > maxJsonValues) {
        return "JSON file \"" + path + "\" holds " + countText(shape.values) + " values, more than the " +
               countText(maxJsonValues) + " allowed for a JSON file; it was not read.";
    }
    return "";
}

// A control character as JSON writes it in a string.
std::string bareControl(char c) {
    switch (c) {
    case '\0':
        return "a bare NUL byte; write it as \\u0000";
    case '\t':
        return "a bare tab; write it as \\t";
    case '\n':
        return "a bare line end; write it as \\n";
    case '\r':
        return "a bare carriage return; write it as \\r";
    default:
        break;
    }
    char code[8];
    std::snprintf(code, sizeof(code), "%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return "the bare control character 0x" + std::string(code + 2) + "; write it as \\u" + code;
}

// The message for the byte the pass stopped at. followsValue: the text before
// it (or before its string or comment) parses as one whole JSON value.
std::string refusedByte(const std::string& path, std::string_view text, const TextShape& shape, bool followsValue) {
    if (shape.badByteInString) {
        // The string itself is text after the value.
        if (followsValue) {
            return located(path, text, shape.cutAt) + "more text follows the JSON value; a file holds one value.";
        }
        return located(path, text, shape.badByteAt) + "a string holds " + bareControl(text[shape.badByteAt]) +
               ", as JSON requires.";
    }
    return located(path, text, shape.badByteAt) +
           (followsValue ? "a NUL byte follows the JSON value; a file holds one value."
                         : "a NUL byte stands in the JSON text; JSON allows one only in a string, written \\u0000.");
}

// Whether the text reads as units of the given width and byte order: JSON
// starts with an ASCII character, so the first unit is one, and so is at
// least one more of the first four, none of which is NUL. A character past
// ASCII (in a string) is passed over. Fewer than two whole units say nothing:
// "[", NUL, "]" is UTF-8 with a NUL in it, not UTF-16.
bool inUnits(std::string_view text, std::size_t width, bool bigEndian) {
    const std::size_t units = std::min<std::size_t>(text.size() / width, 4);
    if (units < 2) {
        return false;
    }
    std::size_t ascii = 0;
    for (std::size_t unit = 0; unit < units; ++unit) {
        std::uint32_t code = 0;
        for (std::size_t byte = 0; byte < width; ++byte) {
            const std::size_t at = unit * width + (bigEndian ? byte : width - 1 - byte);
            code = code << 8 | static_cast<unsigned char>(text[at]);
        }
        if (code == 0 || code > 0x10FFFF || (unit == 0 && code >= 0x80)) {
            return false;
        }
        ascii += code < 0x80 ? 1 : 0;
    }
    return ascii >= 2;
}

// UTF-16 and UTF-32 by their byte order mark or, without one, by the zero
// bytes of their first units (see inUnits); "" for other text.
std::string wideEncoding(std::string_view text) {
    const auto starts = [text](std::string_view mark) { return text.substr(0, mark.size()) == mark; };
    using namespace std::string_view_literals;
    if (starts("\xFF\xFE\0\0"sv) || inUnits(text, 4, false)) {
        return "UTF-32 (little-endian)";
    }
    if (starts("\0\0\xFE\xFF"sv) || inUnits(text, 4, true)) {
        return "UTF-32 (big-endian)";
    }
    if (starts("\xFF\xFE"sv) || inUnits(text, 2, false)) {
        return "UTF-16 (little-endian)";
    }
    if (starts("\xFE\xFF"sv) || inUnits(text, 2, true)) {
        return "UTF-16 (big-endian)";
    }
    return "";
}

// Why the text is not one JSON value as the game's files hold it; "" when it
// is, and root then holds it.
std::string refusal(const std::string& path, const std::string& text, Json::Value& root) {
    const std::string encoding = wideEncoding(text);
    if (!encoding.empty()) {
        return "JSON file \"" + path + "\" is in " + encoding + ", not UTF-8; save it as UTF-8.";
    }
    std::string_view body = text;
    if (body.substr(0, byteOrderMark.size()) == byteOrderMark) {
        body.remove_prefix(byteOrderMark.size());
    }
    const TextShape shape = shapeOf(body);
    const std::string unparsed = refusedUnparsed(path, body, shape);
    if (!unparsed.empty()) {
        return unparsed;
    }
    const bool badByte = shape.badByteAt != std::string_view::npos;
    if (badByte && !shape.afterValue) {
        // Inside the value the byte is the fault, whatever the parser would make of the text before it.
        return refusedByte(path, body, shape, false);
    }
    // Up to the byte the pass stopped at: JsonCpp would end the text at a NUL.
    const std::string_view parsed = body.substr(0, shape.cutAt);
    std::string complaints;
    try {
        if (!strictReader()->parse(parsed.data(), parsed.data() + parsed.size(), &root, &complaints)) {
            return firstComplaint(path, complaints);
        }
    } catch (const std::exception& thrown) {
        // The pass above refuses what would make the parser throw.
        return "JSON file \"" + path + "\" does not parse: " + sentence(thrown.what());
    }
    return badByte ? refusedByte(path, body, shape, true) : "";
}

} // namespace

bool parseJsonText(const std::string& path, const std::string& text, Json::Value& root, const std::string& advice,
                   void (*report)(const std::string&)) {
    if (report == nullptr) {
        report = Log::error;
    }
    const std::string message = refusal(path, text, root);
    if (message.empty()) {
        return true;
    }
    // The reader may have built part of the document before it failed.
    root = Json::Value();
    // Text that does not parse is the file's own fault: no system error stands behind it.
    report(withAdviceFor(message, 0, advice));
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
        report(withAdviceFor("File \"" + path + "\" " + read.problem, read.error, advice));
        return false;
    }
    Log::info("File \"" + path + "\" read.");
    return parseJsonText(path, read.content, root, advice, report);
}

} // namespace orva
