// Floating-point numbers to and from text exactly as <charconv>'s from_chars and to_chars
// do it (no locale, no leading blanks or '+', general format in; the shortest text that
// reads back to the same value out, fixed or scientific, fixed on a tie). Where the C++
// library has the floating-point overloads these are them; the web build's library
// lacks them, and there the same results are made from strtod and printf.
#pragma once

#include <charconv>

namespace engine {

std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromChars(const char* first, const char* last, float& value);
std::to_chars_result toChars(char* first, char* last, double value);
std::to_chars_result toChars(char* first, char* last, float value);

}  // namespace engine
