/*
 * Converts float and double to and from text, through the standard library where it has the
 * floating-point overloads and otherwise through strtod, strtof and snprintf. In the second case
 * parse filters its input first, because the C functions accept more than is wanted here, and
 * format copies out what shortest builds. Both directions read through readC, so a value is
 * checked at its own precision.
 */
#include "engine/core/FloatChars.h"

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#endif

namespace engine {

#if defined(__cpp_lib_to_chars)

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, double value) { return std::to_chars(first, last, value); }
std::to_chars_result toChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }

#else

namespace {

bool isTokenChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' ||
           c == '-' || c == '(' || c == ')' || c == '_';
}

// strtof rounds a float once; strtod followed by a cast would round twice.
template <typename T>
T readC(const char* text, char** end) {
    if constexpr (std::is_same_v<T, float>) {
        return std::strtof(text, end);
    } else {
        return std::strtod(text, end);
    }
}

// On failure `value` keeps what it held. Invalid text returns `first`, an out-of-range number the
// position after it.
template <typename T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last) return {first, std::errc::invalid_argument};
    const char lead = *p;
    const bool startsNumber = (lead >= '0' && lead <= '9') || lead == '.' || lead == 'i' || lead == 'I' ||
                              lead == 'n' || lead == 'N';
    // strtod would skip blanks and take a '+', so both are turned away here, also after a minus:
    // "-+5" and "- 5" are invalid.
    if (!startsNumber) return {first, std::errc::invalid_argument};
    // Hexadecimal is not the general format: "0x1p3" reads as the 0 before the x.
    if (lead == '0' && p + 1 != last && (p[1] == 'x' || p[1] == 'X')) {
        // The minus still counts: "-0x1p3" gives -0, with the result pointing at the x.
        value = first != p ? -T(0) : T(0);
        return {p + 1, std::errc()};
    }
    const char* tokenEnd = p;
    while (tokenEnd != last && isTokenChar(*tokenEnd)) ++tokenEnd;
    // The C functions need a terminating NUL, which the range need not have. The copy starts at
    // `first` to keep the sign.
    const std::string token(first, tokenEnd);
    char* end = nullptr;
    errno = 0;
    const T parsed = readC<T>(token.c_str(), &end);
    // A lone "." gets past the check of the lead character but holds no number.
    if (end == token.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - token.c_str());
    // ERANGE may also come with a subnormal result, which is kept; overflow to infinity and
    // underflow to zero are refused.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == T(0))) return {ptr, std::errc::result_out_of_range};
    value = parsed;
    return {ptr, std::errc()};
}

template <typename T>
std::string shortest(T value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == T(0)) return std::signbit(value) ? "-0" : "0";
    // The fewest significant digits that read back to the same value.
    char scientific[64];
    int digits = 1;
    // The last count, max_digits10 (9 for float, 17 for double), needs no test: that many digits
    // always read back.
    for (; digits < std::numeric_limits<T>::max_digits10; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
        if (readC<T>(scientific, nullptr) == value) break;
    }
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
    // "-d.ddde+XX" into sign, digit string and exponent.
    const char* s = scientific;
    std::string sign;
    if (*s == '-') {
        sign = "-";
        ++s;
    }
    std::string significant;
    for (; *s && *s != 'e'; ++s) {
        if (*s != '.') significant += *s;
    }
    // `s` stands on the 'e', so atoi starts at the exponent's sign.
    const int exponent = std::atoi(s + 1);
    while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
    const int count = static_cast<int>(significant.size());

    std::string sci = sign + significant.substr(0, 1);
    if (count > 1) sci += "." + significant.substr(1);
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    sci += exponentText;

    std::string fixed = sign;
    if (exponent >= 0) {
        // 1500 has digits "15" and exponent 3, so two zeros fill its four places. 12.5 has "125"
        // and exponent 1, so the point follows the second digit.
        if (count <= exponent + 1) {
            fixed += significant + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
        } else {
            fixed += significant.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                     significant.substr(static_cast<std::size_t>(exponent + 1));
        }
    } else {
        fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + significant;
    }
    // 100000 takes 6 characters fixed but 5 as "1e+05", so it goes out scientific; "0.001" and
    // "1e-03" tie at 5 and stay fixed.
    return fixed.size() <= sci.size() ? fixed : sci;
}

// Writes the whole text or nothing, and adds no terminating NUL.
template <typename T>
std::to_chars_result format(char* first, char* last, T value) {
    const std::string text = shortest(value);
    if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

}  // namespace

std::from_chars_result fromChars(const char* first, const char* last, double& value) { return parse(first, last, value); }
std::from_chars_result fromChars(const char* first, const char* last, float& value) { return parse(first, last, value); }
std::to_chars_result toChars(char* first, char* last, double value) { return format(first, last, value); }
std::to_chars_result toChars(char* first, char* last, float value) { return format(first, last, value); }

#endif

}  // namespace engine
