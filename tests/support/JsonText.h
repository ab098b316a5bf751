#pragma once

#include <json/value.h>
#include <string>

// The value of a JSON text written in a test; a text that does not parse fails
// the test (and gives null).
Json::Value parseJson(const std::string& text);
