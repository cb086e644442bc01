// The tests' JSON reader on what a peer's log can hold while it is being written:
// every cut of a line reads as nothing, never past the end of the text.
#include "tests/support/MiniJson.h"

#include <gtest/gtest.h>

namespace {

const std::string kLine =
    R"({"dir": "in", "code": 1003, "marker": "A", "body": "0a0b\u4e2d", "ok": true, "n": [1, -2.5e1, null]})";

TEST(MiniJson, ReadsAWholeLine)
{
    const Json j = Json::Parse(kLine);
    EXPECT_EQ(j["dir"].text, "in");
    EXPECT_EQ(j["code"].Int(), 1003);
    EXPECT_EQ(j["body"].text, "0a0b\xe4\xb8\xad");
    EXPECT_TRUE(j["ok"].boolean);
    ASSERT_EQ(j["n"].size(), 3u);
    EXPECT_EQ(j["n"][1].number, -25);
    EXPECT_TRUE(j["n"][2].IsNull());
}

TEST(MiniJson, EveryCutOfALineReadsAsNothing)
{
    // Each prefix is copied into a string of its own size, so that the sanitizer
    // sees a read past its end.
    for (size_t n = 0; n < kLine.size(); ++n) {
        const std::string cut(kLine.data(), n);
        EXPECT_TRUE(Json::Parse(cut).IsNull()) << cut;
    }
}

TEST(MiniJson, MalformedValuesReadAsNothing)
{
    for (const char *text : {"{\"a\" 1}", "{\"a\": 1,}", "[1 2]", "\"\\u12\"", "\"\\uZZZZ\"", "tru", "{} x", "-",
                             "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})
        EXPECT_TRUE(Json::Parse(text).IsNull()) << text;
}

TEST(MiniJson, WholeLinesLeavesTheLineStillBeingWritten)
{
    const std::string log = "{\"code\": 1}\n{\"code\": 2}\r\nnot json\n{\"code\": 3, \"body\": \"0a";
    const std::vector<Json> lines = Json::WholeLines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["code"].Int(), 1);
    EXPECT_EQ(lines[1]["code"].Int(), 2);
}

} // namespace
