// Floating-point text both ways, as <charconv> gives it: the same texts on every C++
// library (the web build's has no floating-point charconv of its own).
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

#include "engine/core/FloatChars.h"

namespace {

// Formats `value` through a fixed 64-byte stack buffer. The string is built from the range that
// ends at the returned pointer, so the output needs no terminating zero.
template <typename T>
std::string text(T value) {
    char buffer[64];
    const auto [end, ec] = engine::toChars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(ec, std::errc());
    return std::string(buffer, end);
}

struct Read {
    double value = -12345.0;  // untouched when nothing is read
    std::errc ec{};
    std::size_t used = 0;
};

// Runs `fromChars` over the whole view and keeps its three results together. The distance from the
// start to the returned pointer is the number of characters consumed, and `r.value` keeps its
// preset number if the call leaves its output alone.
Read read(std::string_view s) {
    Read r;
    const auto [ptr, ec] = engine::fromChars(s.data(), s.data() + s.size(), r.value);
    r.ec = ec;
    r.used = static_cast<std::size_t>(ptr - s.data());
    return r;
}

// The shorter of the fixed and the scientific form wins, and fixed wins when both have the same
// length. 123e5 shows the tie: "12300000" and "1.23e+07" are both eight characters long, so the
// fixed one is expected. 1e20 would need 21 characters in fixed form, so it becomes "1e+20".
TEST(FloatChars, WritesTheShortestTextThatReadsBackFixedOnATie) {
    const struct { double value; const char* text; } cases[] = {
        {0.0, "0"}, {-0.0, "-0"}, {1.0, "1"}, {100.0, "100"}, {0.5, "0.5"}, {-2.25, "-2.25"},
        {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"}, {1234500.0, "1234500"}, {1e20, "1e+20"},
        {1e-7, "1e-07"}, {0.001, "0.001"}, {123456789012.0, "123456789012"}, {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"}, {1e22, "1e+22"}, {1e16, "1e+16"},
        {123e5, "12300000"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.value), c.text) << c.text;
    EXPECT_EQ(text(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(text(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(text(std::numeric_limits<double>::quiet_NaN()), "nan");
}

// A float must not be widened before it is written: 0.1f as a double would need the digits
// 0.10000000149011612 to read back, while "0.1" is enough to find the same float again.
TEST(FloatChars, FloatsUseTheirOwnShortestDigits) {
    EXPECT_EQ(text(0.1f), "0.1");
    EXPECT_EQ(text(16.666668f), "16.666668");
    EXPECT_EQ(text(3.4028235e38f), "3.4028235e+38");
    EXPECT_EQ(text(1920.0f), "1920");
}

// "0.125" takes five characters and the buffer holds three.
TEST(FloatChars, TooSmallABufferIsRefused) {
    char buffer[3];
    const auto [end, ec] = engine::toChars(buffer, buffer + sizeof buffer, 0.125);
    EXPECT_EQ(ec, std::errc::value_too_large);
}

// The longest prefix that forms a number is read and the rest is left to the caller. In "1e" the
// exponent has no digits, so one character is used and the value is 1. "0x1p3" stops after the
// zero because hexadecimal is not part of the general format.
TEST(FloatChars, ReadsTheGeneralFormatAndStopsWhereTheNumberEnds) {
    const struct { const char* text; double value; std::size_t used; } cases[] = {
        {"1.5", 1.5, 3}, {"-0.25x", -0.25, 5}, {"1e3", 1000.0, 3}, {"2E-2", 0.02, 4}, {"1e", 1.0, 1},
        {".5", 0.5, 2}, {"7.", 7.0, 2}, {"0x1p3", 0.0, 1}, {"12 34", 12.0, 2}, {"3.0,4", 3.0, 3},
    };
    for (const auto& c : cases) {
        const Read r = read(c.text);
        EXPECT_EQ(r.ec, std::errc()) << c.text;
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.used, c.used) << c.text;
    }
    EXPECT_TRUE(std::isinf(read("inf").value));
    EXPECT_TRUE(std::isnan(read("nan").value));
}

// Leading blanks and a leading plus are refused, as in `std::from_chars`, so a caller that wants
// to accept them has to skip them first. On refusal nothing is consumed.
TEST(FloatChars, RefusesWhatIsNoNumberAndLeavesTheValue) {
    for (const char* s : {"", "+1", " 1", "-", "x", "e5", "-+1"}) {
        const Read r = read(s);
        EXPECT_EQ(r.ec, std::errc::invalid_argument) << '"' << s << '"';
        EXPECT_EQ(r.value, -12345.0) << s;
        EXPECT_EQ(r.used, 0u) << s;
    }
    // A number too large for a double is well formed but reported with a different error, and the
    // value stays untouched here too.
    EXPECT_EQ(read("1e999").ec, std::errc::result_out_of_range);
    EXPECT_EQ(read("1e999").value, -12345.0);
}

TEST(FloatChars, FloatsReadToTheNearestFloat) {
    float value = 0.0f;
    const std::string_view s = "0.1";
    const auto [ptr, ec] = engine::fromChars(s.data(), s.data() + s.size(), value);
    EXPECT_EQ(ec, std::errc());
    EXPECT_EQ(value, 0.1f);
    EXPECT_EQ(ptr, s.data() + s.size());
}

}  // namespace
