// The JSON pieces of tree dumps: quoting, numbers and the value check.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/host/Json.h"
#include "engine/scene/JsonString.h"

namespace {

using engine::host::isJsonValue;
using engine::host::jsonNumber;
using engine::jsonQuote;

TEST(Json, QuotingEscapesWhatJsonNeedsAndKeepsUtf8) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    // Malformed UTF-8 is replaced byte by byte with U+FFFD (EF BF BD): the cut-off E2 82 gives two
    // marks, the surrogate ED A0 80 gives three. The nul case passes its length, 9, because a
    // plain literal would end at the nul.
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nbreak\ttab\r", "\"line\\nbreak\\ttab\\r\""},
        {std::string("nul\0bell\a", 9), "\"nul\\u0000bell\\u0007\""},
        {"del\x7f", "\"del\\u007f\""},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x90\xB8", "\"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x90\xB8\""},
        {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
        {"cut \xE2\x82", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate \xED\xA0\x80", "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        const std::string q = jsonQuote(c.text);
        EXPECT_EQ(q, c.quoted);
        EXPECT_TRUE(isJsonValue(q));
        // A second JSON reader has to accept the quoted text as a string, as parse or get throws
        // otherwise. Only emptiness is compared here; the exact bytes are checked above.
        EXPECT_EQ(nlohmann::json::parse(q).get<std::string>().empty(), c.text.empty());
    }
}

TEST(Json, NumbersAreShortestAndAlwaysFinite) {
    EXPECT_EQ(jsonNumber(0.5f), "0.5");
    EXPECT_EQ(jsonNumber(960.0f), "960");
    EXPECT_EQ(jsonNumber(0.1f), "0.1");
    // JSON could carry -0, but the sign is dropped, so zero has one spelling.
    EXPECT_EQ(jsonNumber(-0.0f), "0");
    EXPECT_EQ(jsonNumber(std::numeric_limits<float>::quiet_NaN()), "0");
    // Infinity has no JSON form and becomes the largest finite float. Reading it back must give
    // that exact value, so the text needs enough digits.
    const std::string big = jsonNumber(std::numeric_limits<float>::infinity());
    EXPECT_EQ(nlohmann::json::parse(big).get<float>(), std::numeric_limits<float>::max());
    // A double is clamped to the limits of double, not to those of float.
    const std::string small = jsonNumber(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(nlohmann::json::parse(small).get<double>(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(nlohmann::json::parse(jsonNumber(1e-7f)).get<float>(), 1e-7f);
}

TEST(Json, ValueCheckAcceptsJsonAndNothingElse) {
    for (const char* good : {"0", "-1.5e3", "\"x\"", "true", "false", "null", "[]", "{}", " [1, \"a\", {\"k\": [null]}] ",
                             "\"\\u00e9\\n\"", "{\"a\":1,\"b\":{}}"}) {
        EXPECT_TRUE(isJsonValue(good)) << good;
    }
    // 1e999 is well formed but overflows a double, and the tab case holds a raw control character
    // inside a string.
    for (const char* bad : {"", "nan", "inf", "1e999", "01", "1.", ".5", "+1", "'x'", "\"open", "[1,]", "{\"a\"}",
                            "{a:1}", "1 2", "tru", "\"tab\there\"", "\"\\x\"", "\"\\u12\"", "hello", "[[[[["}) {
        EXPECT_FALSE(isJsonValue(bad)) << bad;
    }
    // The brackets balance, so it is the depth of 100 alone that gets this refused.
    EXPECT_FALSE(isJsonValue(std::string(100, '[') + std::string(100, ']')));  // deeper than any dump
}

}  // namespace
