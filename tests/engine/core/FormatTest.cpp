/*
 * Checks a printf-style formatter that takes its conversions from a format string and the types
 * from the actual arguments. Matching calls must give the text printf would give, with wider
 * integers and C++ strings accepted directly. When the format and the arguments don't fit
 * together, the whole result is replaced by a fallback text that quotes the format. The tables
 * build each result up front and then compare it in a loop.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/Format.h"

namespace engine {
namespace {

// A scoped enum has no implicit conversion to int, so the formatter has to take its underlying
// number itself; `Right` is 1.
enum class Lane { Left, Right };

TEST(FormatTest, ConversionsMatchPrintf) {
    // 2 to the power of 40 does not fit 32 bits, so a plain `%d` must print the argument at its
    // own width.
    const int64_t big = int64_t{1} << 40;
    // Integer width and signedness follow the argument where the conversion leaves room: the
    // largest `uint64_t` under `%d` prints as 18446744073709551615, not -1. `%x` of an int -1
    // gives eight f digits, while an `int64_t` -1 under `%llx` gives sixteen. `%c` also takes a
    // number, so 107 prints as k. Exact halves round to even, which is why 2.5 gives "+2" and 0.5
    // gives "0" without decimals.
    const struct {
        std::string actual;
        const char* expected;
    } cases[] = {
        {formatString("plain text"), "plain text"},
        {formatString("%d|%i|%5d|%-5d|%05d|%+d|% d", 42, -7, 42, 42, -42, 3, 3), "42|-7|   42|42   |-0042|+3| 3"},
        {formatString("%d", big), "1099511627776"},
        {formatString("%ld %lld %hd %hhd %zd %jd %td", 5, 6, 7, 8, 9, 10, 11), "5 6 7 8 9 10 11"},
        {formatString("%ld", -3), "-3"},
        {formatString("%u %u", 7u, uint64_t{18446744073709551615u}), "7 18446744073709551615"},
        {formatString("%d", uint64_t{18446744073709551615u}), "18446744073709551615"},
        {formatString("%x %X %#x %o %#o %08x", 255, 255, 255, 8, 8, 0xbeef), "ff FF 0xff 10 010 0000beef"},
        {formatString("%x %u", -1, -1), "ffffffff 4294967295"},
        {formatString("%llx", int64_t{-1}), "ffffffffffffffff"},
        {formatString("%c%c%3c", 'o', 107, '!'), "ok  !"},
        {formatString("%s|%5s|%-5s|%.2s|%5.1s", "abc", "ab", "ab", "abc", "xyz"), "abc|   ab|ab   |ab|    x"},
        {formatString("%s", std::string("std string")), "std string"},
        {formatString("%s", std::string_view("view")), "view"},
        {formatString("%s", static_cast<const char*>(nullptr)), "(null)"},
        {formatString("%f %.2f %8.3f %-8.1f| %+.0f %.f", 3.14159, 3.14159, 3.14159, 2.5, 2.5, 0.5), "3.141590 3.14    3.142 2.5     | +2 0"},
        {formatString("%e %E %.2e", 12345.678, 0.00012, 1.0), "1.234568e+04 1.200000E-04 1.00e+00"},
        {formatString("%g %G %g %#g", 0.0001, 1e-10, 100000.0, 1.0), "0.0001 1E-10 100000 1.00000"},
        {formatString("%F %f", 1.5, 1.0 / 0.0), "1.500000 inf"},
        {formatString("%lf", 2.0f), "2.000000"},
        {formatString("%d %d", true, Lane::Right), "1 1"},
        {formatString("100%%"), "100%"},
        {formatString("%s%%%d", "a", 1), "a%1"},
        {formatString("%d%s", static_cast<int8_t>(-5), ""), "-5"},
        {formatString("%u", static_cast<uint8_t>(200)), "200"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// The address differs between runs and the form of `%p` differs between platforms, so the expected
// text comes from the platform's own `snprintf`.
TEST(FormatTest, PointerPrintsAsPrintfDoes) {
    int x = 0;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%p|%20p", static_cast<void*>(&x), static_cast<void*>(&x));
    EXPECT_EQ(formatString("%p|%20p", &x, static_cast<const int*>(&x)), expected);
    EXPECT_EQ(formatString("%p", nullptr), formatString("%p", static_cast<void*>(nullptr)));
}

// The length 3 is passed explicitly because a plain C string would end at the embedded zero and
// the comparison would see just "a".
TEST(FormatTest, NulCharacterIsKept) {
    EXPECT_EQ(formatString("a%cb", 0), std::string("a\0b", 3));
}

// The cases cover an argument of the wrong kind, too few or too many arguments, widths taken from
// an argument, unsupported conversions and length modifiers, a format that ends inside a
// conversion, and widths or precisions that are far too large. None of them may print part of the
// output.
TEST(FormatTest, MismatchesGiveTheFallbackText) {
    // The second column repeats the format passed in the first, because the fallback quotes it
    // unchanged.
    const struct {
        std::string actual;
        const char* format;
    } cases[] = {
        {formatString("%d", "text"), "%d"},
        {formatString("%s", 5), "%s"},
        {formatString("%f", 5), "%f"},
        {formatString("%d", 1.5), "%d"},
        {formatString("%c", "c"), "%c"},
        {formatString("%x", 2.0), "%x"},
        {formatString("%p", 5), "%p"},
        {formatString("%d %d", 1), "%d %d"},
        {formatString("%d", 1, 2), "%d"},
        {formatString("no conversions", 1), "no conversions"},
        {formatString("%*d", 5, 3), "%*d"},
        {formatString("%.*f", 2, 1.0), "%.*f"},
        {formatString("%n", 1), "%n"},
        {formatString("%q", 1), "%q"},
        {formatString("%Lf", 1.0), "%Lf"},
        {formatString("%hhf", 1.0), "%hhf"},
        {formatString("%ls", "wide"), "%ls"},
        {formatString("%lc", 65), "%lc"},
        {formatString("%5%"), "%5%"},
        {formatString("ends with %"), "ends with %"},
        {formatString("ends with %-0"), "ends with %-0"},
        {formatString("%99999999d", 1), "%99999999d"},
        {formatString("%.99999f", 1.0), "%.99999f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, std::string("<format error: ") + c.format + ">");
    }
}

// The first conversion gives 1000 characters, the bar one, and "1." with 300 zeros gives 302, so
// 1303 in total. Positions 995 to 1000 hold the last four padding blanks, the 7 and the bar, which
// shows that nothing was lost or shifted as the output grew.
TEST(FormatTest, WideOutputGrowsBeyondTheStackBuffer) {
    const std::string s = formatString("%1000d|%.300f", 7, 1.0);
    EXPECT_EQ(s.size(), 1000u + 1 + 302);
    EXPECT_EQ(s.substr(995, 6), "    7|");
}

}  // namespace
}  // namespace engine
