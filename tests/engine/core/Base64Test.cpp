// Base64 decoding of embedded data: padding optional, whitespace skipped, anything else
// outside the alphabet refused.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Base64.h"

using engine::decodeBase64;

namespace {

// Keeps a refusal (nullopt) apart from a successful decode that yields no bytes, and turns the
// bytes into a string for easy comparison.
std::optional<std::string> decoded(std::string_view text) {
    const auto bytes = decodeBase64(text);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

TEST(Base64, DecodesWithOrWithoutPaddingAndAcrossLineBreaks) {
    EXPECT_EQ(decoded(""), "");
    EXPECT_EQ(decoded("TWFu"), "Man");
    EXPECT_EQ(decoded("TWE="), "Ma");
    EXPECT_EQ(decoded("TWE"), "Ma");
    EXPECT_EQ(decoded("TQ=="), "M");
    EXPECT_EQ(decoded("TQ"), "M");
    EXPECT_EQ(decoded(" aGVs\n  bG8g\r\nd29y bGQ= \n"), "hello world");
    // The characters stand for 62, 63 and 60, or 111110 111111 111100 in bits. The first sixteen
    // make 0xfb 0xff.
    EXPECT_EQ(decodeBase64("+/8=").value(), (std::vector<uint8_t>{0xfb, 0xff}));
}

TEST(Base64, RefusesWhatIsNotBase64) {
    // A lone trailing character carries six bits, too few for a byte. Data may not follow padding,
    // and the URL-safe characters - and _ are outside the alphabet.
    for (const char* text : {"TWF*", "T", "TWFuT", "TQ===", "TQ==TQ==", "-_8="}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decodeBase64(text).has_value());
    }
}

}  // namespace
