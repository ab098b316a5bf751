#include "JsonText.h"

#include <gtest/gtest.h>
#include <json/reader.h>

Json::Value parseJson(const std::string& text) {
    Json::Reader reader;
    Json::Value value;
    EXPECT_TRUE(reader.parse(text, value, false)) << text << "\n" << reader.getFormattedErrorMessages();
    return value;
}
