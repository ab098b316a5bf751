#pragma once

#include <json/value.h>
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

// Typed reads of an optional member of content read from files. An absent or
// null member gives the fallback; a value the JSON library can convert is
// converted as it converts it; any other kind (where the library would throw)
// refuses the file (refuseValue, naming `where`, the key and the fallback a
// removed key would give) and, where errors do not end the program, gives the
// fallback.
std::string readString(const Json::Value& object, const std::string& key, const std::string& fallback,
                       const std::string& where);
bool readBool(const Json::Value& object, const std::string& key, bool fallback, const std::string& where);
float readFloat(const Json::Value& object, const std::string& key, float fallback, const std::string& where);

// Reads a JSON file (a regular file within orva::jsonFile's size) and parses
// it, comments allowed. On failure root is null, false is returned and one
// message goes to report (Log::error unless another is given): for text that
// does not parse it names the file, the line and the column and says what the
// parser found; otherwise it is the file reader's own (missing, not a regular
// file, too large). advice, when given, ends the message ("delete it to ...").
bool readJsonFile(const std::string& path, Json::Value& root, const std::string& advice = "",
                  void (*report)(const std::string&) = nullptr);

// The same for text already read from path; nothing is read.
bool parseJsonText(const std::string& path, const std::string& text, Json::Value& root,
                   const std::string& advice = "", void (*report)(const std::string&) = nullptr);

} // namespace orva
