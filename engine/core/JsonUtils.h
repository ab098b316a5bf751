#pragma once

#include <cstddef>
#include <json/value.h>
#include <limits>
#include <string>

namespace orva {

// The member of a JSON object, or null when it is absent or the value is not
// an object: Json::Value's own look-ups throw on other kinds, so content read
// from files goes through this.
const Json::Value* findMember(const Json::Value& object, const std::string& key);

// A value as messages about files show it: a number in its shortest exact
// form, true, false or null, a string quoted (its first 24 bytes), "a list" or
// "an object".
std::string describeValue(const Json::Value& value);
// A number in its shortest form that reads back as the same double: plain
// digits from 0.0001 up to 1e15, an exponent beyond.
std::string numberText(double value);

// The error for a value in a file that is not what it must be: where it is,
// what it must be and what it is. Errors end the program, so the message says
// the file is refused, then what to do (the remedy).
void refuseValue(const std::string& where, const std::string& what, const std::string& expected,
                 const Json::Value& found, const std::string& remedy);

// Where values are read from, as messages name it ("Settings file
// \"data/config.json\"", "Asset \"room\" (building) in \"...\""), and how
// that file's values convert.
struct JsonSource {
    enum Kinds {
        // Scenario and building files (and most files read by the engine):
        // the JSON library's conversions, so null reads as absent and a number,
        // true or false serves as text.
        Converted,
        // The settings file, which the program writes itself: each value of
        // the kind it is written as, so null or a number where text belongs is
        // a value of the wrong kind.
        AsWritten,
    };

    std::string where;
    Kinds kinds = Converted;
    // Replaces the usual "Fix the value, or remove the key for the default
    // ..." where removing the key alone would not help.
    std::string remedy;

    JsonSource(std::string where, Kinds kinds = Converted, std::string remedy = "");
    JsonSource(const char* where, Kinds kinds = Converted, std::string remedy = "");

    // The same file one object down: where, then ", " and the quoted key.
    JsonSource within(const std::string& key, std::string remedy = "") const;
};

// Typed reads of an optional member of content read from files. An absent
// member (or, in a Converted source, a null one) gives the fallback; a number
// serves as true or false (non-zero is true), and in a Converted source a
// number, true or false as text; any other kind (true for a number, text for
// a number, a list or an object for anything) refuses the file (refuseValue,
// naming the source, the key, the kind expected and the fallback a removed
// key would give) and, where errors do not end the program, gives the
// fallback.
std::string readString(const Json::Value& object, const std::string& key, const std::string& fallback,
                       const JsonSource& source);
bool readBool(const Json::Value& object, const std::string& key, bool fallback, const JsonSource& source);
float readFloat(const Json::Value& object, const std::string& key, float fallback, const JsonSource& source);
double readDouble(const Json::Value& object, const std::string& key, double fallback, const JsonSource& source);
// A whole number within a 32-bit int (1.0 counts; 1.5 and 3000000000 do not)
// and not below least; the refusal names that range.
int readInt(const Json::Value& object, const std::string& key, int fallback, const JsonSource& source,
            int least = std::numeric_limits<int>::min());
// An object member, null when absent (or null in a Converted source); any
// other kind refuses the file as above, expected saying what the object holds
// ("an object of \"x\" and \"y\"") and removed what removing it gives
// ("none", "the default 0 x 0").
const Json::Value* readObject(const Json::Value& object, const std::string& key, const std::string& expected,
                              const std::string& removed, const JsonSource& source);

// The most values (numbers, strings, true, false, null, lists and objects; a
// key is part of its member) one JSON file may hold. With the size of a JSON
// file (orva::jsonFile) it bounds what the parsed tree takes: JsonCpp spends
// up to about 190 bytes on a value, so 20,000 values and 1 MB of text make at
// most some 5 MB, however the file is shaped; the game holds a few such trees
// (and copies of entries) at once.
constexpr std::size_t maxJsonValues = 20000;

// Reads a JSON file (a regular file within orva::jsonFile's size) and parses
// it, comments allowed, a UTF-8 byte order mark at the start passed over. It is
// read strictly: text after the value, a key given twice in one object, a
// trailing comma, a NUL byte anywhere, a control character written bare in a
// string, lists and objects nested deeper than 1000 levels and more than
// maxJsonValues values refuse it. On failure root is null, false is returned and one message
// goes to report (Log::error unless another is given): for text that does not
// parse it names the file, the line and the column and says what the parser
// found; for text in UTF-16 or UTF-32 it names the encoding and asks for
// UTF-8; otherwise it is the file reader's own (missing, not a regular file,
// too large). advice, when given, ends the message ("delete it to ..."); for a
// file that could not be read for a cause of the process or the system (too
// many files open), advice about that cause ends it instead (adviceFor).
bool readJsonFile(const std::string& path, Json::Value& root, const std::string& advice = "",
                  void (*report)(const std::string&) = nullptr);

// The same for text already read from path; nothing is read.
bool parseJsonText(const std::string& path, const std::string& text, Json::Value& root,
                   const std::string& advice = "", void (*report)(const std::string&) = nullptr);

} // namespace orva
