// JSON quoting of the text fields that nodes describe.
#include <gtest/gtest.h>

#include "engine/scene/JsonString.h"

namespace {

TEST(JsonString, QuotesAndEscapes) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Literals are split before "e", which the hex escape would otherwise swallow as another
    // digit.
    const Case cases[] = {
        {"", "\"\""},
        {"swipe/up.png", "\"swipe/up.png\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"line\nnext\ttab", "\"line\\nnext\\ttab\""},
        {"\x01", "\"\\u0001\""},
        {"Stra\xc3\x9f" "e", "\"Stra\xc3\x9f" "e\""},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::jsonQuote(c.text), c.expected) << c.text;
}

}  // namespace
